#include "driver/check.h"

#include <gtest/gtest.h>

#include "driver/run.h"
#include "fake_platform.h"
#include "texts.h"

namespace weekrun {
namespace {

using testing::FakePlatform;
using testing::kFriday;

constexpr char kOwnPath[] = "/opt/boot/WEEKRUN.EXE";
constexpr char kDataFile[] = "/opt/boot/WEEKRUN.DAT";

struct Checked {
  std::string output;
  int status;
  FakePlatform platform;
};

// Monday 3 June 1991 at `hour`:`minute`, the data file holding `file` (none
// for a null).
void check(Checked& c, std::vector<std::string> parameters, int hour, int minute,
           const char* file) {
  c.platform.clock = {1991, 6, 3, hour, minute, 0, 1};
  c.platform.files[kOwnPath] = "";
  if (file) c.platform.files[kDataFile] = file;
  parameters.insert(parameters.begin(), {kOwnPath, "--check"});
  c.status = run(c.platform, {parameters, std::nullopt});
  c.output = c.platform.output;
}

TEST(CheckLine, SaysWhatALineMeansAndWhatABootNowWouldDoAndTouchesNothing) {
  constexpr char kToday[] = "mon\n03\njun\n08\n15\n1991\n";
  const struct {
    std::vector<std::string> line;
    int hour, minute;
    const char* file;
    const char* said;
  } cases[] = {
      {{"mon", "1", "/n0900-1400", "scan", "/home"},
       8,
       15,
       kFriday,
       "Runs \"scan /home\" on Mondays, on the first boot of the day, but not after 09:00 and "
       "before 14:00.\nA boot now (mon jun 03 08:15) would run it.\n"},
      {{"MON", "1", "/N0900-1400", "scan"},
       10,
       20,
       kFriday,
       "Runs \"scan\" on Mondays, on the first boot of the day, but not after 09:00 and before "
       "14:00.\nA boot now (mon jun 03 10:20) would not run it: inside the hours it must not "
       "run.\n"},
      {{"tue", "0", "/none", "x"},
       8,
       15,
       kFriday,
       "Runs \"x\" on Tuesdays, at every boot, at any hour.\nA boot now (mon jun 03 08:15) would "
       "not run it: Not Tuesday.\n"},
      {{"all", "1", "/none", "x"},
       10,
       20,
       kToday,
       "Runs \"x\" every day, on the first boot of the day, at any hour.\nA boot now (mon jun 03 "
       "10:20) would not run it: booted earlier today at 08:15.\n"},
      {{"any", "0", "/n2200-0700"},
       23,
       0,
       nullptr,
       "Runs nothing (no command is given) every day, at every boot, but not after 22:00 and "
       "before 07:00, across midnight.\nA boot now (mon jun 03 23:00) would not run it: inside "
       "the hours it must not run.\n"},
      {{"all", "0", "/n1200-1200", "x"},
       12,
       30,
       nullptr,
       "Runs \"x\" every day, at every boot, at any hour (the range is empty).\nA boot now (mon "
       "jun 03 12:30) would run it (no boot is counted yet).\n"},
      {{"mon", "v", "/none"},
       8,
       15,
       kFriday,
       "Prints the version on Mondays and runs nothing.\nA boot now (mon jun 03 08:15) would "
       "print the version and run nothing.\n"},
  };
  for (const auto& c : cases) {
    Checked checked;
    check(checked, c.line, c.hour, c.minute, c.file);
    EXPECT_EQ(checked.status, 0) << c.said;
    EXPECT_EQ(checked.output, c.said);
    EXPECT_EQ(checked.platform.writes, 0) << c.said;
    EXPECT_TRUE(checked.platform.lock_opens.empty()) << c.said;
    EXPECT_TRUE(checked.platform.commands.empty()) << c.said;
    EXPECT_EQ(checked.platform.files.count(kDataFile), c.file ? 1u : 0u) << c.said;
  }
}

TEST(CheckLine, AWrongParameterGetsTheTextARunPrintsWhateverTheDay) {
  const struct {
    std::vector<std::string> line;
    const char* text;
  } cases[] = {
      {{"tuesday", "2", "/none"},  // a Tuesday line, judged on a Monday
       "\n\n Invalid num parameter.  Valid parameters are:\n 0 or 1 \n\n"},
      {{"xyz", "1", "/none"},
       "\n\n Invalid day parameter.  Valid parameters are:\n ALL, ANY, MON, TUE, WED, THU, FRI, "
       "SAT, SUN \n\n"},
      {{"fri", "1", "/n0900+1400"},
       "\n\n Invalid NOT-TIME Switch.  A valid not-time switch must\n start with a `/n', followed "
       "by two, four digit times\n in military time, seperated by a dash, eg., `/n0900-1400'\n\n"},
  };
  for (const auto& c : cases) {
    Checked checked;
    check(checked, c.line, 8, 15, kFriday);
    EXPECT_EQ(checked.status, 1) << c.text;
    EXPECT_EQ(checked.output, c.text);
    EXPECT_EQ(checked.platform.files[kDataFile], kFriday);
  }
}

TEST(CheckLine, ADataFileThatCannotBeReadIsSaidAndNothingElseHappens) {
  Checked checked;
  checked.platform.unreadable[kDataFile] = "Permission denied";
  check(checked, {"all", "0", "/none", "x"}, 8, 15, kFriday);
  EXPECT_EQ(checked.status, 0);
  EXPECT_EQ(checked.output,
            "Runs \"x\" every day, at every boot, at any hour.\nA boot now (mon jun 03 08:15) "
            "would fail: Cannot read the data file /opt/boot/WEEKRUN.DAT: Permission denied.  "
            "Program WEEKRUN halted.\n");
}

TEST(Version, IsPrintedAloneAndTouchesNothing) {
  FakePlatform platform;
  EXPECT_EQ(run(platform, {{kOwnPath, "--version"}, std::nullopt}), 0);
  EXPECT_EQ(platform.output, "WEEKRUN version 1.02\n");
  EXPECT_TRUE(platform.lock_opens.empty());
  EXPECT_EQ(platform.writes, 0);
}

}  // namespace
}  // namespace weekrun
