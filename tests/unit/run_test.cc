/*
 * Drives the whole program through run() on a fake platform, where the clock, files, links, locks,
 * output and started commands are values a test can set and inspect. A Boot stands for one
 * machine: the constructor lays down its files, at() sets the clock and run() makes one boot, so a
 * second run() on the same Boot finds the disk as the first left it. The checks compare the exit
 * status, the text, the record left behind, the number of writes and the use of the lock. The
 * run's own failures end in 255 and its deliberate stops in 1; otherwise the command's status is
 * passed on.
 */
#include "driver/run.h"

#include <cstring>

#include <gtest/gtest.h>

#include "common/clock_snapshot.h"
#include "fake_platform.h"
#include "texts.h"

namespace weekrun {
namespace {

using testing::FakePlatform;
using testing::kBanner;
using testing::kBootedEarlier;
using testing::kFriday;
using testing::kNotFound;
using testing::kRanThisWeek;
using testing::kRestricted;

// Spelled out once here, from the first line to the last.
constexpr char kUsage[] =
    "\nInsufficient number of parameters. \n\n"
    "   WEEKRUN Usage:\n"
    "   WEEKRUN day number /n_time-time program_path_&_name \n\n"
    "   Where day is a day of the week, or the word any, or all.\n"
    "      (eg., Mon Tue Wed Thu Fri Sat Sun Any All).\n"
    "   Where number is `1' if you only want the program to execute on the\n"
    "      first bootup of the day, or `0' to disregard the number of boots.\n"
    "   Where /n_time-time is a`/n' immediately followed by time range,\n"
    "      in military time, that the program should NOT execute (eg., /n0900-1400).\n"
    "      Enter '/none' if there are no hour limitations.\n"
    "   Where program_path_&_name is the full path and name of the file you\n"
    "      want executed (eg., c:\\util\\virus\\virscan).\n\n"
    "Examples: WEEKRUN MON 1 /none c:\\dos\\chkdsk c: \n"
    "   or     WEEKRUN ALL 1 /n0900-1400 c:\\util\\virus\\virscan c:\n\n"
    "\n\nIf you want to place WEEKRUN twice in your autoexec.bat, you need to\n"
    "copy WEEKRUN.EXE to WEEKR#2.EXE, or anything else you like, and then\n"
    "you may use the second copy of WEEKRUN like the first. This is done because \n"
    "both copies of WEEKRUN create their own datafile to keep track of the last\n"
    "time they ran.";

// Only this path is handed to the run. The next two are the names it is expected to derive from
// it, so the three must be changed together.
constexpr char kOwnPath[] = "/opt/boot/WEEKRUN.EXE";
constexpr char kDataFile[] = "/opt/boot/WEEKRUN.DAT";
constexpr char kLockFile[] = "/opt/boot/WEEKRUN.DAT.lock";

// 3 June 1991 was a Monday, and the last member is the weekday counted from Sunday as 0. The run
// prints the weekday it is given, so date and weekday must agree.
LocalTime monday(int hour, int minute, int second = 0) {
  return {1991, 6, 3, hour, minute, second, 1};
}

// The record is six lines: day name, date, month, hour, minute and year. Seconds are not kept. The
// date is fixed, so this fits only boots timed with monday().
std::string snapshot_file(const char* hour, const char* minute) {
  return std::string("mon\n03\njun\n") + hour + "\n" + minute + "\n1991\n";
}

struct Boot {
  FakePlatform platform;
  // No test expects this value, so a check made before any run fails instead of passing by chance.
  int status = -99;

  // A null pointer leaves the data file out, as on the first run ever, while an empty text makes a
  // file with nothing in it. The program's own file is there in both cases.
  explicit Boot(const char* file = kFriday) {
    if (file) platform.files[kDataFile] = file;
    platform.files[kOwnPath] = "";
  }
  Boot& at(LocalTime time) {
    platform.clock = time;
    return *this;
  }
  Boot& run(std::vector<std::string> parameters) {
    // The program's path takes the first place, as in a real argument vector. The parameters were
    // passed by value, so the caller's list can be used again for the next boot.
    parameters.insert(parameters.begin(), kOwnPath);
    // The output starts afresh for each boot, but files, commands and the count of writes carry
    // on, so checks on those cover all boots so far.
    platform.output.clear();
    // The namespace is needed because this member hides the free function of the same name. The
    // nullopt means that no command text is given as typed, and the command is then joined from
    // the parameters.
    status = weekrun::run(platform, {parameters, std::nullopt});
    return *this;
  }
  // The key is looked up first because indexing the map would create an empty file. "(none)" keeps
  // a missing file apart from an empty one.
  std::string file() {
    return platform.files.count(kDataFile) ? platform.files[kDataFile] : "(none)";
  }
};

// The start of the output of a boot that got as far as reading the clock: banner, time line, then
// the parameters as understood.
std::string heading(const char* time_line, const char* echo) {
  return std::string(kBanner) + time_line + echo;
}

// The clock is made to fail, so a run that read it before counting its parameters would print a
// clock error. The status would be 255 either way; only the comparison of the whole output can
// tell.
TEST(Run, FewerThanThreeParametersPrintTheUsageOnly) {
  for (std::size_t count = 0; count < 3; ++count) {
    Boot boot;
    boot.platform.clock_failure = "must not be read";
    const std::vector<std::string> all{"mon", "1", "/none"};
    boot.run({all.begin(), all.begin() + count});
    EXPECT_EQ(boot.status, 255);
    EXPECT_EQ(boot.platform.output, std::string(kBanner) + kUsage);
    EXPECT_EQ(boot.file(), kFriday);
    EXPECT_EQ(boot.platform.writes, 0);
    EXPECT_TRUE(boot.platform.commands.empty());
  }
}

// Here even the program name is missing. A count taken as size() - 1 would wrap round to a huge
// number and pass for enough parameters.
TEST(Run, AnEmptyArgumentVectorPrintsTheUsage) {
  FakePlatform platform;
  EXPECT_EQ(run(platform, {{}, std::nullopt}), 255);
  EXPECT_NE(platform.output.find("Insufficient number"), std::string::npos);
}

TEST(Run, TheRoadOfOneBoot) {
  const std::vector<std::string> line{"MON", "1", "/n0900-1400", "c:\\util\\virus\\virscan", "c:"};
  Boot first;
  // 7 is neither of the run's own statuses, 1 and 255, nor a plain success, so it can only have
  // come from the command.
  first.platform.command_status = 7;
  first.at(monday(8, 15, 42)).run(line);
  const std::string expected =
      heading("mon jun 03 08:15:42 1991\n", "mon,1,/n0900-1400,c:\\util\\virus\\virscan c:\n");
  EXPECT_EQ(first.platform.output, expected);
  EXPECT_EQ(first.platform.flushed, expected);  // all printed before the command runs
  EXPECT_EQ(first.status, 7);
  EXPECT_EQ(first.platform.commands, std::vector<std::string>{"c:\\util\\virus\\virscan c:"});
  EXPECT_FALSE(first.platform.locked_during_command);
  // The time line shows the second, 42, but the record stops at the minute.
  EXPECT_EQ(first.file(), snapshot_file("08", "15"));

  // At 10:20 the boot is both the second of the day and inside 0900-1400. The earlier boot is
  // named as the reason, and because that stop counts as a boot, the record moves on from 08:15 to
  // 10:20.
  first.at(monday(10, 20)).run(line);
  EXPECT_EQ(first.status, 1);
  EXPECT_EQ(first.platform.output, heading("mon jun 03 10:20:00 1991\n",
                                           "mon,1,/n0900-1400,c:\\util\\virus\\virscan c:\n") +
                                       kBootedEarlier);
  // The list spans both boots, so one entry means that the second started nothing.
  EXPECT_EQ(first.platform.commands.size(), 1u);
  EXPECT_EQ(first.file(), snapshot_file("10", "20"));
}

// If the stop at 10:20 were recorded, the boot at 14:30 would be the second of the day and number
// 1 would stop it. The Friday record has to survive the first boot for the command to run at the
// second.
TEST(Run, ARestrictedFirstBootLeavesTheDayToALaterBoot) {
  const std::vector<std::string> line{"mon", "1", "/n0900-1400", "virscan"};
  Boot boot;
  boot.at(monday(10, 20)).run(line);
  EXPECT_EQ(boot.status, 1);
  EXPECT_EQ(boot.platform.output,
            heading("mon jun 03 10:20:00 1991\n", "mon,1,/n0900-1400,virscan\n") + kRestricted);
  EXPECT_EQ(boot.file(), kFriday);
  EXPECT_EQ(boot.platform.writes, 0);
  EXPECT_TRUE(boot.platform.commands.empty());

  boot.at(monday(14, 30)).run(line);
  EXPECT_EQ(boot.status, 0);
  EXPECT_EQ(boot.platform.commands, std::vector<std::string>{"virscan"});
  EXPECT_EQ(boot.file(), snapshot_file("14", "30"));
}

// A missing file is first created with a default record, which accounts for the one write and the
// extra notice. Its day name, date and month are placeholders and form no date, so the restricted
// boot has left no trace of itself.
TEST(Run, ARestrictedFirstRunEverLeavesTheDefaultRecord) {
  Boot boot(nullptr);
  boot.at(monday(10, 20)).run({"all", "1", "/n0900-1400", "virscan"});
  EXPECT_EQ(boot.platform.output,
            heading("mon jun 03 10:20:00 1991\n", "all,1,/n0900-1400,virscan\n") + kNotFound +
                kRestricted);
  EXPECT_EQ(boot.file(), "day\n00\nmot\n00\n00\n1991\n");
  EXPECT_EQ(boot.platform.writes, 1);
}

// The texts cover other line ends, a line too many, lines missing, an empty file and an overlong
// line. The content is compared byte for byte, so a run that tidied up the file on loading it
// would fail here even if the meaning stayed the same.
TEST(Run, ARestrictedRunWritesNothingWhateverTheFileHolds) {
  const std::string contents[] = {
      kFriday,
      "fri\r\n31\r\nmay\r\n17\r\n02\r\n1991\r\n",
      std::string(kFriday) + "seventh\n",
      "fri\n31\n",
      "",
      std::string(100, 'x') + "\n31\nmay\n17\n02\n1991\n",
  };
  for (const std::string& content : contents) {
    Boot boot(content.c_str());
    boot.at(monday(10, 20)).run({"mon", "1", "/n0900-1400", "x"});
    EXPECT_EQ(boot.status, 1) << content;
    EXPECT_EQ(boot.file(), content);
    EXPECT_EQ(boot.platform.writes, 0) << content;
    EXPECT_TRUE(boot.platform.commands.empty());
  }
}

// Inside the range there is nothing to save, so a disk that refuses writes is never noticed and
// the status stays that of an ordinary stop.
TEST(Run, ARestrictedRunOnAFileThatCannotBeWrittenIsNoFailure) {
  Boot boot;
  boot.platform.unwritable[kDataFile] = "Read-only file system";
  boot.at(monday(10, 20)).run({"mon", "1", "/n0900-1400", "x"});
  EXPECT_EQ(boot.status, 1);
  EXPECT_EQ(boot.platform.output,
            heading("mon jun 03 10:20:00 1991\n", "mon,1,/n0900-1400,x\n") + kRestricted);

  // The record still says Friday, so it does not matter that this clock is earlier than that of
  // the boot before.
  boot.at(monday(8, 20)).run({"mon", "1", "/n0900-1400", "x"});  // outside the range it is one
  EXPECT_EQ(boot.status, 255);
  EXPECT_TRUE(boot.platform.commands.empty());
}

// A once-a-week line's week, boot by boot on one machine: only the boot
// that runs it writes the record, which is then its last run.
TEST(Run, OnceAWeekRunsAtTheFirstBootOutsideTheRangeOnOrAfterItsDay) {
  const std::vector<std::string> line{"mon", "w", "/n0900-1400", "scan"};
  const char* const ran_tuesday = "tue\n04\njun\n14\n30\n1991\n";
  const struct {
    LocalTime when;
    int status;
    const char* said;  // after the heading
    const char* record;
  } boots[] = {
      {{1991, 6, 3, 10, 20, 0, 1}, 1, kRestricted, kFriday},
      {{1991, 6, 4, 9, 30, 0, 2}, 1, kRestricted, kFriday},
      {{1991, 6, 4, 14, 30, 0, 2}, 0, "", ran_tuesday},
      {{1991, 6, 4, 15, 0, 0, 2}, 1, kRanThisWeek, ran_tuesday},
      {{1991, 6, 9, 23, 59, 0, 0}, 1, kRanThisWeek, ran_tuesday},
      {{1991, 6, 10, 0, 0, 0, 1}, 0, "", "mon\n10\njun\n00\n00\n1991\n"},
  };
  // All rows share this machine, so each one starts from the record the row before left, and their
  // order matters.
  Boot boot;
  int writes = 0;
  for (const auto& b : boots) {
    boot.at(b.when).run(line);
    const std::string time_line = snapshot_of(b.when).time_line;
    EXPECT_EQ(boot.status, b.status) << time_line;
    EXPECT_EQ(boot.platform.output, heading(time_line.c_str(), "mon,w,/n0900-1400,scan\n") + b.said)
        << time_line;
    EXPECT_EQ(boot.file(), b.record) << time_line;
    if (b.status == 0) ++writes;
    // The platform counts writes over all boots, so the expected number grows by one at each run:
    // 0, 0, 1, 1, 1, 2.
    EXPECT_EQ(boot.platform.writes, writes) << time_line << ": only a run writes";
  }
  EXPECT_EQ(boot.platform.commands, (std::vector<std::string>{"scan", "scan"}));
}

// The first run ever makes the default record, and a run later than now
// (a clock set back) is this week's run.
TEST(Run, OnceAWeekCountsNoRecordAsNoRunAndALaterOneAsThisWeeks) {
  Boot first(nullptr);
  first.at(monday(8, 15)).run({"all", "W", "/none", "scan"});
  EXPECT_EQ(first.status, 0);
  EXPECT_EQ(first.platform.output,
            heading("mon jun 03 08:15:00 1991\n", "all,w,/none,scan\n") + kNotFound);
  EXPECT_EQ(first.file(), snapshot_file("08", "15"));

  // 12 June lies nine days ahead of this clock, in another calendar week. A test for the same week
  // alone would let the command run; a record later than now has to stop it as well.
  Boot set_back("wed\n12\njun\n09\n00\n1991\n");
  set_back.at(monday(8, 15)).run({"mon", "weekly", "/none", "scan"});
  EXPECT_EQ(set_back.status, 1);
  EXPECT_EQ(set_back.platform.output,
            heading("mon jun 03 08:15:00 1991\n", "mon,w,/none,scan\n") + kRanThisWeek);
  EXPECT_EQ(set_back.file(), "wed\n12\njun\n09\n00\n1991\n");
  EXPECT_TRUE(set_back.platform.commands.empty());
}

// Quiet, a boot prints only why it stops, on one line, and does all else
// exactly as without it: the same status, record and command.
TEST(Run, QuietSaysOnlyWhyItStopsAndDoesTheSame) {
  const struct {
    std::vector<std::string> line;
    const char* file;  // the record before; none for a null
    const char* said;  // all a quiet boot prints
  } cases[] = {
      {{"tue", "1", "/none", "x"}, kFriday, "Not Tuesday, continue normal boot\n"},
      {{"mon", "1", "/none", "x"},
       "mon\n03\njun\n07\n00\n1991\n",
       "System booted earlier today.  Boot continuing\n"},
      {{"mon", "1", "/n0800-0900", "x"},
       kFriday,
       "In restricted time range.  Continue normal boot.\n"},
      {{"mon", "w", "/none", "x"},
       "mon\n03\njun\n07\n00\n1991\n",
       "Command ran earlier this week.  Boot continuing\n"},
      {{"someday", "1", "/none", "x"},
       kFriday,
       "Invalid day parameter.  Valid parameters are: ALL, ANY, MON, TUE, WED, THU, FRI, SAT, "
       "SUN\n"},
      {{"mon", "1", "/n09a0-1400", "x"},
       kFriday,
       "Invalid TIME parameter.  A valid parameter must start with a `/n', followed by two, four "
       "digit times kin military time, seperated by a dash, eg., `/n0900-1400'\n"},
      {{"mon", "1"}, kFriday, "Insufficient number of parameters.\n"},
      {{"mon", "v", "/none"},
       kFriday,
       "This is version " WEEKRUN_VERSION " of WEEKRUN Dated 18 June 1991\n"},
      {{"mon", "1", "/none", "x"}, kFriday, ""},
      {{"mon", "1", "/none", "x"}, nullptr, ""},  // the first run's notice is no reason
  };
  for (const auto& c : cases) {
    // Two separate machines are needed: on a shared one the first boot would write the record and
    // the second could stop as booted earlier.
    Boot loud(c.file), quiet(c.file);
    loud.at(monday(8, 20)).run(c.line);
    std::vector<std::string> quietly = c.line;
    quietly.insert(quietly.begin(), "--quiet");
    quiet.at(monday(8, 20)).run(quietly);
    EXPECT_EQ(quiet.platform.output, c.said) << c.line[0] << " " << c.line[1];
    EXPECT_EQ(quiet.status, loud.status) << c.said;
    EXPECT_EQ(quiet.file(), loud.file()) << c.said;
    EXPECT_EQ(quiet.platform.commands, loud.platform.commands) << c.said;
  }
  // WEEKRUN's own failure: its one line.
  Boot failing;
  // The regular file has to go first, or the fake would hold a file and a directory under one
  // name.
  failing.platform.files.erase(kDataFile);
  failing.platform.others[kDataFile] = FileInfo::Kind::directory;
  failing.at(monday(8, 20)).run({"--quiet", "all", "0", "/none", "x"});
  EXPECT_EQ(failing.status, 255);
  EXPECT_EQ(failing.platform.output,
            "Cannot use the data file /opt/boot/WEEKRUN.DAT: not a regular file.  Program WEEKRUN "
            "halted.\n");
}

TEST(Run, EachStopHasTheStatusOfItsKind) {
  const struct {
    const char* name;
    // A null pointer means that the machine is used as it is, with the Friday record and the clock
    // at Monday 08:20. The lambdas capture nothing, so they convert to this plain function
    // pointer.
    void (*set_up)(FakePlatform&);
    std::vector<std::string> parameters;
    int status;
  } cases[] = {
      {"wrong day", nullptr, {"tue", "0", "/none", "x"}, 1},
      {"booted earlier",
       [](FakePlatform& p) { p.files[kDataFile] = "mon\n03\njun\n08\n00\n1991\n"; },
       {"mon", "1", "/none", "x"},
       1},
      {"restricted", nullptr, {"mon", "0", "/n0800-0900", "x"}, 1},
      {"invalid day", nullptr, {"someday", "0", "/none", "x"}, 255},
      {"invalid number", nullptr, {"mon", "2", "/none", "x"}, 255},
      {"version", nullptr, {"mon", "v", "/none", "x"}, 1},
      {"ran this week",
       [](FakePlatform& p) { p.files[kDataFile] = "mon\n03\njun\n07\n00\n1991\n"; },
       {"fri", "w", "/none", "x"},
       1},
      {"invalid switch", nullptr, {"mon", "0", "/x", "x"}, 255},
      {"invalid time", nullptr, {"mon", "0", "/n2500-0100", "x"}, 255},
      {"year before 1991",
       [](FakePlatform& p) { p.clock.year = 1990; },
       {"mon", "0", "/none", "x"},
       1},
      {"clock unreadable",
       [](FakePlatform& p) { p.clock_failure = "no clock"; },
       {"mon", "0", "/none", "x"},
       255},
      {"data file unreadable",
       [](FakePlatform& p) { p.unreadable[kDataFile] = "Input/output error"; },
       {"mon", "0", "/none", "x"},
       255},
      {"data file unwritable",
       [](FakePlatform& p) { p.unwritable[kDataFile] = "Permission denied"; },
       {"mon", "0", "/none", "x"},
       255},
      {"data file missing, cannot be created",
       [](FakePlatform& p) {
         // The range in this row holds 08:20, so the boot would be stopped anyway. It still fails
         // with 255, because the default record has to be created before the hours are judged.
         p.files.erase(kDataFile);
         p.unwritable[kDataFile] = "Read-only file system";
       },
       {"mon", "0", "/n0800-0900", "x"},
       255},
      {"a directory in its place",
       [](FakePlatform& p) {
         p.files.erase(kDataFile);
         p.others[kDataFile] = FileInfo::Kind::directory;
       },
       {"mon", "0", "/none", "x"},
       255},
      {"an untrusted link",
       [](FakePlatform& p) {
         p.files.erase(kDataFile);
         // The second value is the link's owner. 54321 is neither root nor this account, and that
         // is why the link is refused; the links with owner 0 in later tests are followed.
         p.links[kDataFile] = {"/etc/passwd", 54321};
       },
       {"mon", "0", "/none", "x"},
       255},
      {"lock kept by another run",
       [](FakePlatform& p) { p.held_locks->insert(p.lock_key(kLockFile)); },
       {"mon", "0", "/none", "x"},
       255},
      {"lock file of another user's",
       [](FakePlatform& p) {
         p.files[kLockFile] = "";
         p.file_owners[kLockFile] = 54321;
       },
       {"mon", "0", "/none", "x"},
       255},
      {"processor cannot start",
       [](FakePlatform& p) { p.start_failure = "Permission denied"; },
       {"mon", "0", "/none", "x"},
       255},
  };
  for (const auto& c : cases) {
    Boot boot;
    boot.at(monday(8, 20));
    // This has to come after at(): the case with the year 1990 changes the clock that at() has
    // set, and the other order would undo it.
    if (c.set_up) c.set_up(boot.platform);
    boot.run(c.parameters);
    EXPECT_EQ(boot.status, c.status) << c.name << "\n" << boot.platform.output;
    // The case of the processor that cannot start belongs here too: a failed start is not listed
    // as a command.
    EXPECT_TRUE(boot.platform.commands.empty()) << c.name;
  }
}

// The rows touch the ends of the ranges: weekdays 0 and 6, months 1 and 12, and second 60.
// 03:14:08 on 19 January 2038 is one second more than a signed 32-bit count of seconds can hold in
// UTC.
TEST(Run, EveryRealDatePassesTheClockCheck) {
  const struct {
    LocalTime time;
    const char* time_line;
  } cases[] = {
      {{1991, 6, 2, 12, 0, 0, 0}, "sun jun 02 12:00:00 1991\n"},
      {{1991, 6, 8, 12, 0, 0, 6}, "sat jun 08 12:00:00 1991\n"},
      {{1991, 1, 1, 0, 0, 0, 2}, "tue jan 01 00:00:00 1991\n"},
      {{1991, 7, 1, 0, 59, 59, 1}, "mon jul 01 00:59:59 1991\n"},
      {{1991, 12, 31, 23, 59, 60, 2}, "tue dec 31 23:59:60 1991\n"},  // a leap second
      {{2038, 1, 19, 3, 14, 8, 2}, "tue jan 19 03:14:08 2038\n"},
  };
  for (const auto& c : cases) {
    Boot boot;
    boot.at(c.time).run({"all", "0", "/none", "x"});
    EXPECT_EQ(boot.status, 0) << c.time_line;
    EXPECT_EQ(boot.platform.output, heading(c.time_line, "all,0,/none,x\n"));
    EXPECT_EQ(boot.platform.commands.size(), 1u) << c.time_line;
  }
}

// A year before 1991 (a clock never set) stops the run before the data file
// is locked or touched; years past four digits are read whole.
TEST(Run, ClocksAtTheEdgesOfTheYearsAreReadWhole) {
  using testing::kIncorrectYear;
  // The year is padded to at least four digits, so year 0 prints as 0000, but never cut to four:
  // 10000 and 99999 appear with all five in the time line and in the record.
  const struct {
    LocalTime time;
    const char* time_line;
    int status;
    const char* record;  // what the data file holds after the run
  } cases[] = {
      // The epoch and year 0 are real dates of a clock never set: the year
      // text and 1, not "cannot read the clock".
      {{1970, 1, 1, 0, 0, 0, 4}, "thu jan 01 00:00:00 1970\n", 1, kFriday},
      {{0, 1, 1, 0, 0, 0, 6}, "sat jan 01 00:00:00 0000\n", 1, kFriday},
      {{1990, 12, 31, 23, 59, 59, 1}, "mon dec 31 23:59:59 1990\n", 1, kFriday},
      // Years past four digits are kept whole, in the time line and the record.
      {{10000, 3, 6, 9, 5, 0, 1},
       "mon mar 06 09:05:00 10000\n",
       0,
       "mon\n06\nmar\n09\n05\n10000\n"},
      {{99999, 12, 31, 23, 59, 59, 3},
       "wed dec 31 23:59:59 99999\n",
       0,
       "wed\n31\ndec\n23\n59\n99999\n"},
  };
  for (const auto& c : cases) {
    Boot boot;
    boot.at(c.time).run({"all", "0", "/none", "x"});
    EXPECT_EQ(boot.status, c.status) << c.time_line;
    // The time line and the echo come out even when the year is refused; the year text only
    // follows them.
    EXPECT_EQ(boot.platform.output,
              heading(c.time_line, "all,0,/none,x\n") + (c.status == 1 ? kIncorrectYear : ""))
        << c.time_line;
    EXPECT_EQ(boot.file(), c.record) << c.time_line;
    if (c.status == 1) {
      EXPECT_EQ(boot.platform.writes, 0) << c.time_line;
      EXPECT_TRUE(boot.platform.lock_opens.empty()) << c.time_line;
    }
  }
}

// A and Z are the two ends of the alphabet, where a range check that is off by one would leave a
// capital standing. The fourth parameter belongs to the command and keeps its case.
TEST(Run, TheEchoLineLowersEveryLetterOfTheFirstThreeParameters) {
  Boot boot;
  boot.at(monday(8, 0)).run({"AZ", "V", "/NZAZ", "ZZ"});
  const std::string heading_lines = heading("mon jun 03 08:00:00 1991\n", "az,v,/nzaz,ZZ\n");
  // "az" is no day, so an error text follows. Only the heading matters here, and the rest is left
  // out of the comparison.
  EXPECT_EQ(boot.platform.output.substr(0, heading_lines.size()), heading_lines);
}

// Without a time there is no time line, and the echo is left out as well: the reason follows the
// banner directly. The status is 255, where a clock that can be read but shows a year before 1991
// gives 1.
TEST(Run, AClockThatCannotBeReadStopsBeforeAnyWrite) {
  Boot boot;
  boot.platform.clock_failure = "Invalid argument";
  boot.run({"all", "0", "/none", "x"});
  EXPECT_EQ(boot.status, 255);
  EXPECT_EQ(boot.platform.output,
            std::string(kBanner) +
                "\n\n    Cannot read the computer's clock: Invalid argument.  Program WEEKRUN "
                "halted. \n\n");
  EXPECT_EQ(boot.platform.writes, 0);
  EXPECT_TRUE(boot.platform.commands.empty());
}

TEST(Run, AProgramThatCannotTellItsOwnFileTouchesNothing) {
  Boot boot;
  // The data file is named after the program's own file, so without that file there is no record
  // to find and no lock to open. run() is called directly below because Boot::run would put the
  // full path in front.
  boot.platform.program_known = false;
  // A typed name that does not reach the running program.
  boot.status = run(boot.platform, {{"weekrun", "all", "0", "/none", "x"}, std::nullopt});
  EXPECT_EQ(boot.status, 255);
  EXPECT_EQ(boot.platform.output,
            heading("mon jun 03 08:15:42 1991\n", "all,0,/none,x\n") +
                "\n\n    Cannot find this program's own file: the system does not say which it is."
                "  Program WEEKRUN halted. \n\n");
  EXPECT_TRUE(boot.platform.commands.empty());
  EXPECT_TRUE(boot.platform.lock_opens.empty());
  EXPECT_EQ(boot.file(), kFriday);
}

// Three parameters are enough to pass the usage check. The command is then an empty text, which is
// still launched once and not skipped, and the echo ends with the bare comma.
TEST(Run, ThreeParametersLaunchAnEmptyCommandLine) {
  Boot boot;
  boot.at(monday(8, 0)).run({"any", "0", "/none"});
  EXPECT_EQ(boot.platform.output, heading("mon jun 03 08:00:00 1991\n", "any,0,/none,\n"));
  EXPECT_EQ(boot.platform.commands, std::vector<std::string>{""});
  EXPECT_EQ(boot.status, 0);
}

// The day is cut to three characters and the number to one, so "Monday" and "1st" are read as
// "mon" and "1". The command keeps its capitals and is joined with single spaces.
TEST(Run, TheEchoLineShowsTheCutParametersAndTheCommandAsLaunched) {
  Boot boot;
  boot.at(monday(8, 0)).run({"Monday", "1st", "/N0900-1400", "C:\\DOS\\CHKDSK", "C:"});
  EXPECT_EQ(boot.platform.output,
            heading("mon jun 03 08:00:00 1991\n", "mon,1,/n0900-1400,C:\\DOS\\CHKDSK C:\n"));
  EXPECT_EQ(boot.platform.commands, std::vector<std::string>{"C:\\DOS\\CHKDSK C:"});
}

TEST(Run, ACommandTypedAsOneTextIsLaunchedAndEchoedAsTyped) {
  Boot boot;
  boot.platform.clock = monday(8, 0);
  // The quotes and the double space are what is tested: joining the split parameters would give
  // C:\My Tool\t.bat Two Words, where the borders between the parts are lost. When the typed text
  // is present, it is used instead of the parts.
  const std::string typed = R"("C:\My Tool\t.bat"  "Two Words")";
  boot.status = run(boot.platform,
                    {{kOwnPath, "MON", "1", "/none", R"(C:\My Tool\t.bat)", "Two Words"}, typed});
  EXPECT_EQ(boot.platform.output,
            heading("mon jun 03 08:00:00 1991\n", R"(mon,1,/none,"C:\My Tool\t.bat"  "Two Words")"
                                                  "\n"));
  EXPECT_EQ(boot.platform.commands, std::vector<std::string>{R"("C:\My Tool\t.bat"  "Two Words")"});
}

// These stops save the boot although no command ran. In the version row "junk" goes unnoticed,
// because a version query ends before the switch is judged.
TEST(Run, AStopForTheDayOrTheVersionStillCountsAsTheDaysRun) {
  const struct {
    std::vector<std::string> parameters;
    const char* ending;
  } cases[] = {
      {{"sun", "1", "/none", "x"}, "\nNot Sunday, continue normal boot\n\n"},
      {{"sun", "v", "/none", "x"}, "\nNot Sunday, continue normal boot\n\n"},
      {{"mon", "V", "junk", "x"}, "\n    Dated 18 June 1991\n"},
  };
  for (const auto& c : cases) {
    Boot boot;
    boot.at(monday(10, 20)).run(c.parameters);
    EXPECT_EQ(boot.status, 1) << c.ending;
    const std::string& out = boot.platform.output;
    EXPECT_NE(out.find(c.ending), std::string::npos) << out;
    EXPECT_TRUE(boot.platform.commands.empty());
    EXPECT_EQ(boot.file(), snapshot_file("10", "20")) << c.ending;

    // This line is right and would run on Friday's record. It is stopped only because the boot a
    // minute ago was written down.
    boot.at(monday(10, 21)).run({"mon", "1", "/none", "x"});
    // Only the end is compared, since the heading comes first and is covered by other tests.
    EXPECT_EQ(
        boot.platform.output.substr(boot.platform.output.size() - std::strlen(kBootedEarlier)),
        kBootedEarlier);
  }
}

// It can never run its command, so it is a failure a service manager shows,
// and it uses up nothing: the line once mended runs that very day.
TEST(Run, AMistypedLineIsAFailureThatCountsNoBoot) {
  const struct {
    std::vector<std::string> parameters;
    const char* echo;
    const char* text;
  } cases[] = {
      {{"someday", "1", "/none", "x"}, "som,1,/none,x\n", testing::kInvalidDay},
      {{"--CHECK", "mon", "1", "/none", "x"}, "--c,m,1,/none x\n", testing::kInvalidDay},
      {{"-check", "mon", "1", "/none"}, "-ch,m,1,/none\n", testing::kInvalidDay},
      // A wrong number is a failure on every day, not only the one named.
      {{"sun", "2", "/none", "x"}, "sun,2,/none,x\n", testing::kInvalidNumber},
      {{"mon", "0", "/x", "x"}, "mon,0,/x,x\n", testing::kInvalidSwitch},
      {{"mon", "1", "/n0800-900", "x"}, "mon,1,/n0800-900,x\n", testing::kInvalidSwitch},
  };
  // The casts give both elements one type, which a braced list in a range-for needs. With no file
  // the expected result is "(none)": the line is judged before the data file is looked for, so not
  // even the default record is made.
  for (const char* file : {static_cast<const char*>(kFriday), static_cast<const char*>(nullptr)}) {
    for (const auto& c : cases) {
      Boot boot(file);
      boot.at(monday(10, 20)).run(c.parameters);
      EXPECT_EQ(boot.status, 255) << c.text;
      EXPECT_EQ(boot.platform.output, heading("mon jun 03 10:20:00 1991\n", c.echo) + c.text);
      EXPECT_EQ(boot.file(), file ? file : "(none)") << c.text;
      EXPECT_EQ(boot.platform.writes, 0) << c.text;
      EXPECT_TRUE(boot.platform.lock_opens.empty()) << c.text;
      EXPECT_TRUE(boot.platform.commands.empty()) << c.text;
    }
  }
  // Both boots fall on the same Monday with number 1. The second can run only if the mistyped line
  // left no record of the first.
  Boot mended;
  mended.at(monday(10, 20)).run({"mon", "1", "/n0800-900", "x"});
  mended.at(monday(10, 21)).run({"mon", "1", "/n0800-0900", "x"});
  EXPECT_EQ(mended.platform.commands, std::vector<std::string>{"x"});
}

TEST(Run, TheLockIsHeldFromTheLoadAndReleasedBeforeAnyOutput) {
  Boot boot;
  // A second platform on the same files and locks plays the other process.
  auto other = boot.platform.sharing();
  std::unique_ptr<LockFile> held;
  // ASSERT is needed because held stays null when the lock cannot be opened, and the next line
  // goes through it. The lock is then kept until held is destroyed at the end of the test.
  ASSERT_TRUE(other->open_lock(kLockFile, &held).is_ok());
  ASSERT_TRUE(held->try_lock().is_ok());
  boot.at(monday(8, 0)).run({"mon", "1", "/none", "x"});
  // The fake adds up the waiting, so the test can check the full limit of 5 seconds that the
  // message names.
  EXPECT_EQ(boot.platform.waited, std::chrono::milliseconds(5000));
  EXPECT_EQ(boot.status, 255);
  EXPECT_EQ(boot.platform.output,
            heading("mon jun 03 08:00:00 1991\n", "mon,1,/none,x\n") +
                "\n\n    Cannot lock the data file /opt/boot/WEEKRUN.DAT: another process kept it "
                "locked for 5 seconds.  Program WEEKRUN halted. \n\n");
  EXPECT_EQ(boot.file(), kFriday);
  EXPECT_TRUE(boot.platform.commands.empty());

  // Inside the range: load, save and restore all happen under the lock.
  Boot stopped(nullptr);
  stopped.at(monday(10, 20)).run({"mon", "1", "/n0900-1400", "x"});
  EXPECT_TRUE(stopped.platform.locked_during_read);
  EXPECT_EQ(stopped.platform.writes, 1);  // the default record only
  // Set if any write happened without the lock, so this covers the creation of the default record,
  // the one write of this boot.
  EXPECT_FALSE(stopped.platform.unlocked_write);
  EXPECT_FALSE(stopped.platform.locked());

  // Here the command does start, so both moments can be checked: when the output is flushed and
  // when the command runs. A lock kept through either would make another run wait for as long as
  // that takes.
  Boot launched;  // a reader that stalls the output must not hold the next run up
  launched.at(monday(8, 0)).run({"mon", "1", "/none", "x"});
  EXPECT_EQ(launched.platform.commands.size(), 1u);
  EXPECT_FALSE(launched.platform.flushed_while_locked);
  EXPECT_FALSE(launched.platform.locked_during_command);
  EXPECT_EQ(launched.platform.file_owners[kLockFile], 0u);
}

// "all", "0" and "/none" leave no condition that could stop the boot, so the halt can only come
// from the data file.
TEST(Run, ADataFileThatCannotBeReadOrWrittenStopsBeforeAnyCondition) {
  Boot unreadable;
  unreadable.platform.unreadable[kDataFile] = "Input/output error";
  unreadable.at(monday(8, 0)).run({"all", "0", "/none", "x"});
  EXPECT_EQ(unreadable.status, 255);
  EXPECT_TRUE(unreadable.platform.commands.empty());
  EXPECT_EQ(unreadable.file(), kFriday);
  EXPECT_NE(unreadable.platform.output.find(
                "Cannot read the data file /opt/boot/WEEKRUN.DAT: Input/output error."),
            std::string::npos);

  Boot unwritable;
  unwritable.platform.unwritable[kDataFile] = "Permission denied";
  unwritable.at(monday(8, 0)).run({"all", "0", "/none", "x"});
  EXPECT_EQ(unwritable.status, 255);
  EXPECT_TRUE(unwritable.platform.commands.empty());
  EXPECT_EQ(unwritable.file(), kFriday);
}

// The numbers are passed on whole: -1 and 259 are not cut down to a byte, which would make them
// 255 and 3.
TEST(Run, TheCommandsStatusBecomesTheExitStatusAndItRunsOnce) {
  for (const char* command :
       {"exit 0", "exit 1", "exit 3", "exit 130", "exit 255", "exit -1", "exit 259"}) {
    Boot boot;
    boot.at(monday(8, 0)).run({"all", "0", "/none", command});
    // Adding 5 skips "exit " and leaves the number, so "exit 130" gives 130.
    EXPECT_EQ(boot.status, std::stoi(command + 5)) << command;
    EXPECT_EQ(boot.platform.commands.size(), 1u) << command;
  }
}

// In each row the boot at 08:20 must end with Friday's record in place, even where its own record
// had already been written. Otherwise number 1 would count the failed boot and stop the one at
// 14:30.
TEST(Run, ARunThatLaunchesNothingForItsOwnFailureGivesTheDayBack) {
  const struct {
    const char* name;
    void (*fail)(FakePlatform&);
    const char* reason;
  } cases[] = {
      // The new record stood in place, but its directory could not be synced.
      {"directory sync",
       [](FakePlatform& p) { p.failing["sync-directory /opt/boot"] = "Input/output error"; },
       "Cannot write the data file /opt/boot/WEEKRUN.DAT: Input/output error."},
      {"processor", [](FakePlatform& p) { p.start_failure = "No such file or directory"; },
       "Cannot start the command processor /bin/sh: No such file or directory."},
      // The system says only that it is too long (DOS's tail); the run says it in its words.
      {"a command line past the system's limit", [](FakePlatform& p) { p.longest_tail = 0; },
       "Cannot start the command processor /bin/sh: the command line is too long."},
  };
  for (const auto& c : cases) {
    Boot boot;
    // The fault is set before the boot; the row with a limit of 0 makes even the one-letter
    // command "x" too long.
    c.fail(boot.platform);
    boot.at(monday(8, 20)).run({"mon", "1", "/n0900-1400", "x"});
    EXPECT_EQ(boot.status, 255) << c.name;
    EXPECT_EQ(boot.platform.output, heading("mon jun 03 08:20:00 1991\n", "mon,1,/n0900-1400,x\n") +
                                        "\n\n    " + c.reason + "  Program WEEKRUN halted. \n\n")
        << c.name;
    // The old text is compared in full, so neither the new record nor a default one may stand in
    // its place.
    EXPECT_EQ(boot.file(), kFriday) << c.name;
    EXPECT_FALSE(boot.platform.unlocked_write) << c.name;

    // The three lines together undo whichever fault the row had set, so that the second boot meets
    // a sound machine with the same disk.
    boot.platform.failing.clear();
    boot.platform.start_failure.clear();
    boot.platform.longest_tail = FakePlatform::kMostCommandLine;
    boot.at(monday(14, 30)).run({"mon", "1", "/n0900-1400", "x"});
    EXPECT_EQ(boot.status, 0) << c.name;  // the day was not used up
    EXPECT_EQ(boot.platform.commands, std::vector<std::string>{"x"}) << c.name;
  }
}

// DOS's critical errors reach the run as DOS's words at whichever step met
// them; each stops the run with its reason before the command, and leaves
// the record as it was.
TEST(Run, ACriticalErrorAtAnyStepStopsTheRunBeforeTheCommand) {
  // With short names on, the temporary file replaces the extension, where it otherwise adds .tmp
  // to the full name. Its path appears in the message for each step that works on it.
  const std::string temporary = "/opt/boot/WEEKRUN.$$$";
  const std::string reading = "Cannot read the data file /opt/boot/WEEKRUN.DAT: ";
  const std::string writing = "Cannot write the data file /opt/boot/WEEKRUN.DAT: ";
  const struct {
    const char* step;  // the fake's name of the failing step, or "read"
    const char* reason;
    std::string said;
  } cases[] = {
      {"read", "Sector not found", reading + "Sector not found."},
      {"read", "Drive not ready", reading + "Drive not ready."},
      {"create", "Write-protected disk", writing + temporary + ": Write-protected disk."},
      {"write", "Write fault", writing + temporary + ": Write fault."},
      {"sync", "General failure", writing + temporary + ": General failure."},
      {"close", "Data error", writing + temporary + ": Data error."},
      {"rename", "Seek error", writing + "Seek error."},
  };
  for (const auto& c : cases) {
    Boot boot;
    boot.platform.line_ending = "\r\n";
    boot.platform.short_names = true;
    // With replacement set to two steps, the row whose rename fails also has to show that the old
    // record is still there afterwards.
    boot.platform.two_step_replace = true;
    if (std::string(c.step) == "read") {
      boot.platform.unreadable[kDataFile] = c.reason;
    } else {
      // The fake looks a fault up by step and path. A rename is listed under the name it leads to,
      // the data file, and the other steps under the temporary.
      const std::string& on = std::string(c.step) == "rename" ? std::string(kDataFile) : temporary;
      boot.platform.failing[std::string(c.step) + " " + on] = c.reason;
    }
    boot.at(monday(8, 20)).run({"mon", "1", "/none", "x"});
    EXPECT_EQ(boot.status, 255) << c.reason;
    const std::string line = "\n\n    " + c.said + "  Program WEEKRUN halted. \n\n";
    EXPECT_EQ(boot.platform.output.substr(boot.platform.output.size() - line.size()), line)
        << boot.platform.output;
    EXPECT_TRUE(boot.platform.commands.empty()) << c.reason;
    EXPECT_EQ(boot.file(), kFriday) << c.reason;
    // A failed write must not leave its half-made file behind.
    EXPECT_EQ(boot.platform.files.count(temporary), 0u) << c.reason;
  }
}

// Where the program cannot come back from the start (DOS gives the command
// its memory), the system puts back what it was handed and prints its line:
// the same record, file and words as the run's own give-back.
TEST(Run, TheGiveBackHandedToTheStartIsTheRunsOwn) {
  const struct {
    const char* name;
    void (*set_up)(FakePlatform&);
    // The content is what gets written, not a copy of the old bytes: in the row with DOS line ends
    // the file starts with plain line feeds and is put back with a carriage return before each.
    std::string path, temporary, content;
  } cases[] = {
      {"found", [](FakePlatform&) {}, kDataFile, std::string(kDataFile) + ".tmp", kFriday},
      {"DOS line ends and names",
       [](FakePlatform& p) {
         p.line_ending = "\r\n";
         p.short_names = true;
         p.two_step_replace = true;
       },
       kDataFile, "/opt/boot/WEEKRUN.$$$", "fri\r\n31\r\nmay\r\n17\r\n02\r\n1991\r\n"},
      {"missing: the default record", [](FakePlatform& p) { p.files.erase(kDataFile); }, kDataFile,
       std::string(kDataFile) + ".tmp", "day\n00\nmot\n00\n00\n1991\n"},
      {"reached through a link",
       [](FakePlatform& p) {
         // The record lives at the link's target, so both path and temporary must name that place.
         // A temporary beside the link would mean replacing the link itself.
         p.files.erase(kDataFile);
         p.links[kDataFile] = {"/var/boot/record", 0};
         p.files["/var/boot/record"] = kFriday;
       },
       "/var/boot/record", "/var/boot/record.tmp", kFriday},
  };
  for (const auto& c : cases) {
    Boot boot;
    c.set_up(boot.platform);
    boot.platform.start_failure = "Exec format error";
    boot.at(monday(8, 20)).run({"mon", "1", "/none", "x"});
    // ASSERT stops here if nothing was handed over, since the next line reads through the
    // optional.
    ASSERT_TRUE(boot.platform.give_back.has_value()) << c.name;
    const GiveBack& handed = *boot.platform.give_back;
    EXPECT_EQ(handed.record.path, c.path) << c.name;
    EXPECT_EQ(handed.record.temporary, c.temporary) << c.name;
    EXPECT_EQ(handed.record.content, c.content) << c.name;
    EXPECT_EQ(boot.platform.files[c.path], c.content) << c.name;  // as the run put it back
    // The message comes in three pieces because the reason is known only once the start has
    // failed. Whoever prints it puts the processor's name and the reason between them.
    const std::string line = handed.failure.before + "/bin/sh" + handed.failure.between +
                             "Exec format error" + handed.failure.after;
    const std::string said =
        "\n\n    Cannot start the command processor /bin/sh: Exec format error."
        "  Program WEEKRUN halted. \n\n";
    EXPECT_EQ(line, said) << c.name;
    EXPECT_EQ(boot.platform.output.substr(boot.platform.output.size() - said.size()), said);
    EXPECT_EQ(handed.status, boot.status) << c.name;
  }
}

TEST(Run, ALinkOrAFileThatMustNotBeTouchedStopsTheRunBeforeAnyWrite) {
  // The link belongs to user 54321 and points at a file that a write would ruin, so no write at
  // all may happen, not even of a default record.
  Boot planted;
  planted.platform.files.erase(kDataFile);
  planted.platform.links[kDataFile] = {"/etc/passwd", 54321};
  planted.at(monday(8, 0)).run({"all", "0", "/none", "x"});
  EXPECT_EQ(planted.status, 255);
  EXPECT_EQ(planted.platform.writes, 0);
  EXPECT_TRUE(planted.platform.commands.empty());
  EXPECT_NE(planted.platform.output.find("a symbolic link that belongs to another user"),
            std::string::npos);

  Boot itself;  // a program named as its own data file
  // A program called WEEKRUN.DAT gets its own name back when the data file's name is derived.
  // Saving the record would then overwrite the program, so the content must stay as it was.
  itself.platform.program_file = kDataFile;
  itself.status = run(itself.platform, {{kDataFile, "all", "0", "/none", "x"}, std::nullopt});
  EXPECT_EQ(itself.status, 255);
  EXPECT_EQ(itself.platform.writes, 0);
  EXPECT_EQ(itself.file(), kFriday);
  EXPECT_TRUE(itself.platform.commands.empty());
}

// The record a data-file link leads to is locked beside it too: where that
// lock cannot be had, the run stops before any write, and a day given back
// is written only under it.
TEST(Run, ARecordReachedByALinkIsWrittenOnlyUnderTheLockBesideIt) {
  constexpr char kTarget[] = "/var/lib/weekrun/job.DAT";
  const std::string target_lock = std::string(kTarget) + ".lock";
  // Owner 0 makes this a link the run follows, unlike the one of user 54321 above, so it gets as
  // far as the lock beside the target.
  const auto linked = [&](Boot& boot) {
    boot.platform.files.erase(kDataFile);
    boot.platform.links[kDataFile] = {kTarget, 0};
    boot.platform.files[kTarget] = kFriday;
  };

  Boot unlockable;
  linked(unlockable);
  // The lock beside the link can still be had; only the second one fails. The message names the
  // data file as the user knows it and then the lock file that caused the stop.
  unlockable.platform.unopenable[target_lock] = "Too many open files";
  unlockable.at(monday(8, 20)).run({"mon", "1", "/none", "x"});
  EXPECT_EQ(unlockable.status, 255);
  EXPECT_EQ(unlockable.platform.output,
            heading("mon jun 03 08:20:00 1991\n", "mon,1,/none,x\n") +
                "\n\n    Cannot lock the data file /opt/boot/WEEKRUN.DAT: " + target_lock +
                ": Too many open files.  Program WEEKRUN halted. \n\n");
  EXPECT_EQ(unlockable.platform.writes, 0);
  EXPECT_TRUE(unlockable.platform.commands.empty());

  // The processor cannot start, and by the time the day is given back the
  // lock beside the record cannot be had: the record is left alone.
  Boot given_back;
  linked(given_back);
  given_back.platform.start_failure = "No such file or directory";
  int locks = 0;
  // The run takes two locks, beside the link and beside the record, and at the second one it holds
  // both and can save the day. The fault is set only then, so it does not meet this pass but the
  // next opening, the one for the give-back.
  given_back.platform.after_lock = [&] {
    if (++locks == 2) given_back.platform.unopenable[target_lock] = "Too many open files";
  };
  given_back.at(monday(8, 20)).run({"mon", "1", "/none", "x"});
  EXPECT_EQ(given_back.status, 255);
  EXPECT_EQ(given_back.platform.writes, 1);  // the day's record, never the give-back
  // The record keeps 08:20 although the command never started. Losing that day is the price of
  // never writing without the lock.
  EXPECT_EQ(given_back.platform.files[kTarget], snapshot_file("08", "20"));
}

}  // namespace
}  // namespace weekrun
