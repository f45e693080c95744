#include "driver/run.h"

#include <cstring>

#include <gtest/gtest.h>

#include "fake_platform.h"
#include "texts.h"

namespace weekrun {
namespace {

using testing::FakePlatform;
using testing::kBanner;
using testing::kBootedEarlier;
using testing::kFriday;
using testing::kNotFound;
using testing::kRestricted;

constexpr char kOwnPath[] = "/opt/boot/WEEKRUN.EXE";
constexpr char kDataFile[] = "/opt/boot/WEEKRUN.DAT";

LocalTime monday(int hour, int minute, int second = 0) { return {1991, 6, 3, hour, minute, second, 1}; }

std::string snapshot_file(const char* hour, const char* minute) {
  return std::string("mon\n03\njun\n") + hour + "\n" + minute + "\n1991\n";
}

struct Boot {
  FakePlatform platform;
  int status = -99;

  explicit Boot(const char* file = kFriday) {
    if (file) platform.files[kDataFile] = file;
  }
  Boot& at(LocalTime time) {
    platform.clock = time;
    return *this;
  }
  Boot& run(std::vector<std::string> parameters) {
    parameters.insert(parameters.begin(), kOwnPath);
    platform.output.clear();
    status = weekrun::run(platform, {parameters, std::nullopt});
    return *this;
  }
  std::string file() { return platform.files.count(kDataFile) ? platform.files[kDataFile] : "(none)"; }
};

std::string heading(const char* time_line, const char* echo) {
  return std::string(kBanner) + time_line + echo;
}

TEST(Run, FewerThanThreeParametersPrintTheUsageOnly) {
  for (std::size_t count = 0; count < 3; ++count) {
    Boot boot;
    boot.platform.clock_failure = "must not be read";
    const std::vector<std::string> all{"mon", "1", "/none"};
    boot.run({all.begin(), all.begin() + count});
    EXPECT_EQ(boot.status, 1);
    EXPECT_EQ(boot.platform.output.rfind(kBanner, 0), 0u);
    EXPECT_NE(boot.platform.output.find("\nInsufficient number of parameters. \n\n"),
              std::string::npos);
    EXPECT_EQ(boot.platform.output.substr(boot.platform.output.size() - 14), "time they ran.");
    EXPECT_EQ(boot.file(), kFriday);
    EXPECT_EQ(boot.platform.writes, 0);
    EXPECT_TRUE(boot.platform.commands.empty());
  }
}

TEST(Run, AnEmptyArgumentVectorPrintsTheUsage) {
  FakePlatform platform;
  EXPECT_EQ(run(platform, {{}, std::nullopt}), 1);
  EXPECT_NE(platform.output.find("Insufficient number"), std::string::npos);
}

TEST(Run, TheRoadOfOneBoot) {
  const std::vector<std::string> line{"MON", "1", "/n0900-1400", "c:\\util\\virus\\virscan",
                                      "c:"};
  Boot first;
  first.platform.command_status = 7;
  first.at(monday(8, 15, 42)).run(line);
  const std::string expected = heading("mon jun 03 08:15:42 1991\n",
                                       "mon,1,/n0900-1400,c:\\util\\virus\\virscan c:\n");
  EXPECT_EQ(first.platform.output, expected);
  EXPECT_EQ(first.platform.flushed, expected);  // all printed before the command runs
  EXPECT_EQ(first.status, 7);
  EXPECT_EQ(first.platform.commands, std::vector<std::string>{"c:\\util\\virus\\virscan c:"});
  EXPECT_FALSE(first.platform.locked_during_command);
  EXPECT_EQ(first.file(), snapshot_file("08", "15"));

  first.at(monday(10, 20)).run(line);
  EXPECT_EQ(first.status, 1);
  EXPECT_EQ(first.platform.output,
            heading("mon jun 03 10:20:00 1991\n", "mon,1,/n0900-1400,c:\\util\\virus\\virscan c:\n") +
                kBootedEarlier);
  EXPECT_EQ(first.platform.commands.size(), 1u);
  EXPECT_EQ(first.file(), snapshot_file("10", "20"));
}

TEST(Run, ARestrictedFirstBootLeavesTheDayToALaterBoot) {
  const std::vector<std::string> line{"mon", "1", "/n0900-1400", "virscan"};
  Boot boot;
  boot.at(monday(10, 20)).run(line);
  EXPECT_EQ(boot.status, 1);
  EXPECT_EQ(boot.platform.output,
            heading("mon jun 03 10:20:00 1991\n", "mon,1,/n0900-1400,virscan\n") + kRestricted);
  EXPECT_EQ(boot.file(), kFriday);
  EXPECT_TRUE(boot.platform.commands.empty());

  boot.at(monday(14, 30)).run(line);
  EXPECT_EQ(boot.status, 0);
  EXPECT_EQ(boot.platform.commands, std::vector<std::string>{"virscan"});
  EXPECT_EQ(boot.file(), snapshot_file("14", "30"));
}

TEST(Run, ARestrictedFirstRunEverPutsTheDefaultRecordBack) {
  Boot boot(nullptr);
  boot.at(monday(10, 20)).run({"all", "1", "/n0900-1400", "virscan"});
  EXPECT_EQ(boot.platform.output,
            heading("mon jun 03 10:20:00 1991\n", "all,1,/n0900-1400,virscan\n") + kNotFound +
                kRestricted);
  EXPECT_EQ(boot.file(), "day\n00\nmot\n00\n00\n1991\n");
}

TEST(Run, AYearBefore1991LeavesTheDataFileAlone) {
  Boot boot;
  boot.at({1990, 12, 31, 23, 59, 0, 1}).run({"all", "0", "/none", "x"});
  EXPECT_EQ(boot.status, 1);
  EXPECT_EQ(boot.platform.output,
            heading("mon dec 31 23:59:00 1990\n", "all,0,/none,x\n") +
                "\n\n    Your computer's clock has an incorrect year."
                "\n\n    Please check the Date and Time of the Computer's clock."
                "\n\n    Program WEEKRUN halted. \n\n");
  EXPECT_EQ(boot.file(), kFriday);
  EXPECT_EQ(boot.platform.writes, 0);
  EXPECT_FALSE(boot.platform.locked);
}

TEST(Run, ThreeParametersLaunchAnEmptyCommandLine) {
  Boot boot;
  boot.at(monday(8, 0)).run({"any", "0", "/none"});
  EXPECT_EQ(boot.platform.output, heading("mon jun 03 08:00:00 1991\n", "any,0,/none,\n"));
  EXPECT_EQ(boot.platform.commands, std::vector<std::string>{""});
  EXPECT_EQ(boot.status, 0);
}

TEST(Run, TheEchoLineShowsTheCutParametersAndTheCommandAsLaunched) {
  Boot boot;
  boot.at(monday(8, 0)).run({"Monday", "1st", "/N0900-1400", "C:\\DOS\\CHKDSK", "C:"});
  EXPECT_EQ(boot.platform.output,
            heading("mon jun 03 08:00:00 1991\n", "mon,1,/n0900-1400,C:\\DOS\\CHKDSK C:\n"));
  EXPECT_EQ(boot.platform.commands, std::vector<std::string>{"C:\\DOS\\CHKDSK C:"});
}

TEST(Run, AWindowsCommandIsLaunchedAndEchoedAsTyped) {
  Boot boot;
  boot.platform.clock = monday(8, 0);
  const std::string typed = R"(/opt/boot/WEEKRUN.EXE MON 1 /none "C:\My Tool\t.bat"  "Two Words")";
  boot.status = run(boot.platform, {{"ignored"}, typed});
  EXPECT_EQ(boot.platform.output,
            heading("mon jun 03 08:00:00 1991\n",
                    R"(mon,1,/none,"C:\My Tool\t.bat"  "Two Words")" "\n"));
  EXPECT_EQ(boot.platform.commands,
            std::vector<std::string>{R"("C:\My Tool\t.bat"  "Two Words")"});
}

TEST(Run, EveryRejectionAfterTheLoadStillCountsAsTheDaysRun) {
  const struct {
    std::vector<std::string> parameters;
    const char* ending;
  } cases[] = {
      {{"sun", "1", "/none", "x"}, "\nNot Sunday, continue normal boot\n\n"},
      {{"sun", "v", "/none", "x"}, "\nNot Sunday, continue normal boot\n\n"},
      {{"someday", "1", "/none", "x"}, "Invalid day parameter."},
      {{"mon", "2", "/none", "x"}, "Invalid num parameter."},
      {{"mon", "V", "junk", "x"}, "\n    Dated 18 June 1991\n"},
      {{"mon", "0", "/x", "x"}, "Invalid NOT-TIME Switch."},
  };
  for (const auto& c : cases) {
    Boot boot;
    boot.at(monday(10, 20)).run(c.parameters);
    EXPECT_EQ(boot.status, 1) << c.ending;
    const std::string& out = boot.platform.output;
    EXPECT_NE(out.find(c.ending), std::string::npos) << out;
    EXPECT_TRUE(boot.platform.commands.empty());
    EXPECT_EQ(boot.file(), snapshot_file("10", "20")) << c.ending;

    boot.at(monday(10, 21)).run({"mon", "1", "/none", "x"});
    EXPECT_EQ(boot.platform.output.substr(boot.platform.output.size() - std::strlen(kBootedEarlier)),
              kBootedEarlier);
  }
}

TEST(Run, TheLockIsHeldFromTheLoadAndReleasedBeforeTheLaunch) {
  Boot boot;
  auto other = boot.platform.sharing();
  ASSERT_TRUE(other->lock_directory("/opt/boot", std::chrono::milliseconds(0)).is_ok());
  boot.at(monday(8, 0)).run({"mon", "1", "/none", "x"});
  EXPECT_EQ(boot.platform.waited, std::chrono::milliseconds(5000));
  EXPECT_EQ(boot.status, 1);
  EXPECT_EQ(boot.platform.output,
            heading("mon jun 03 08:00:00 1991\n", "mon,1,/none,x\n") +
                "\n\n    Cannot lock the data file /opt/boot/WEEKRUN.DAT: another run kept it "
                "locked for 5 seconds.  Program WEEKRUN halted. \n\n");
  EXPECT_EQ(boot.file(), kFriday);
  EXPECT_TRUE(boot.platform.commands.empty());

  // Inside the range: load, save and restore all happen under the lock.
  Boot stopped(nullptr);
  stopped.at(monday(10, 20)).run({"mon", "1", "/n0900-1400", "x"});
  EXPECT_TRUE(stopped.platform.locked_during_read);
  EXPECT_EQ(stopped.platform.writes, 3);  // default record, snapshot, restore
  EXPECT_FALSE(stopped.platform.unlocked_write);
  EXPECT_FALSE(stopped.platform.locked);
}

TEST(Run, ADataFileThatCannotBeReadOrWrittenStopsBeforeAnyCondition) {
  Boot unreadable;
  unreadable.platform.unreadable[kDataFile] = "Input/output error";
  unreadable.at(monday(8, 0)).run({"all", "0", "/none", "x"});
  EXPECT_EQ(unreadable.status, 1);
  EXPECT_TRUE(unreadable.platform.commands.empty());
  EXPECT_EQ(unreadable.file(), kFriday);
  EXPECT_NE(unreadable.platform.output.find(
                "Cannot read the data file /opt/boot/WEEKRUN.DAT: Input/output error."),
            std::string::npos);

  Boot unwritable;
  unwritable.platform.unwritable[kDataFile] = "Permission denied";
  unwritable.at(monday(8, 0)).run({"all", "0", "/none", "x"});
  EXPECT_EQ(unwritable.status, 1);
  EXPECT_TRUE(unwritable.platform.commands.empty());
  EXPECT_EQ(unwritable.file(), kFriday);
}

TEST(Run, TheCommandsStatusBecomesTheExitStatusAndItRunsOnce) {
  for (const char* command : {"exit 0", "exit 1", "exit 3", "exit 130", "exit 255", "exit -1",
                              "exit 259"}) {
    Boot boot;
    boot.at(monday(8, 0)).run({"all", "0", "/none", command});
    EXPECT_EQ(boot.status, std::stoi(command + 5)) << command;
    EXPECT_EQ(boot.platform.commands.size(), 1u) << command;
  }
}

TEST(Run, AProcessorThatCannotStartGivesTheDayBack) {
  Boot boot;
  boot.platform.start_failure = "No such file or directory";
  boot.at(monday(8, 0)).run({"mon", "1", "/none", "x"});
  EXPECT_EQ(boot.status, 255);
  EXPECT_EQ(boot.platform.output,
            heading("mon jun 03 08:00:00 1991\n", "mon,1,/none,x\n") +
                "\n\n    Cannot start the command processor /bin/sh: No such file or directory."
                "  Program WEEKRUN halted. \n\n");
  EXPECT_EQ(boot.file(), kFriday);
  EXPECT_FALSE(boot.platform.unlocked_write);

  boot.platform.start_failure.clear();
  boot.at(monday(8, 5)).run({"mon", "1", "/none", "x"});
  EXPECT_EQ(boot.status, 0);
  EXPECT_EQ(boot.platform.commands, std::vector<std::string>{"x"});
}

TEST(Run, ALinkOrAFileThatMustNotBeTouchedStopsTheRunBeforeAnyWrite) {
  Boot planted;
  planted.platform.files.erase(kDataFile);
  planted.platform.links[kDataFile] = {"/etc/passwd", 54321};
  planted.at(monday(8, 0)).run({"all", "0", "/none", "x"});
  EXPECT_EQ(planted.status, 1);
  EXPECT_EQ(planted.platform.writes, 0);
  EXPECT_TRUE(planted.platform.commands.empty());
  EXPECT_NE(planted.platform.output.find("a symbolic link that belongs to another user"),
            std::string::npos);

  Boot itself;  // a program named as its own data file
  itself.status = run(itself.platform, {{kDataFile, "all", "0", "/none", "x"}, std::nullopt});
  EXPECT_EQ(itself.status, 1);
  EXPECT_EQ(itself.platform.writes, 0);
  EXPECT_EQ(itself.file(), kFriday);
  EXPECT_TRUE(itself.platform.commands.empty());
}

}  // namespace
}  // namespace weekrun
