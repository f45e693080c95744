/*
 * Runs the program in memory with --check and pins what it says a boot would do: the line's
 * meaning, the last counted run, the program to be started, and the next boot that would run it.
 * Many tests call check(), which sets the date and hands back output and status; those needing
 * another clock prepare a FakePlatform and call run() themselves. The contract behind them is that
 * a check writes nothing, takes no lock and starts nothing, yet agrees with the boot: several
 * tests run the same state again without the switch and compare. Help and version are covered at
 * the end.
 */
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
// Tests plant these beside the program: the data file has the program's path with .DAT, and its
// lock adds .lock to that.
constexpr char kDataFile[] = "/opt/boot/WEEKRUN.DAT";
constexpr char kLockFile[] = "/opt/boot/WEEKRUN.DAT.lock";

// `output` is a copy check() takes from the platform; a test that calls run() itself reads
// platform.output instead, and sets `status` if it needs it.
struct Checked {
  std::string output;
  int status;
  FakePlatform platform;
};

// Monday 3 June 1991 at `hour`:`minute`, the data file holding `file` (none
// for a null).
void check(Checked& c, std::vector<std::string> parameters, int hour, int minute,
           const char* file) {
  // Year, month, day, hour, minute, second, weekday, with 0 for Sunday. This replaces a clock the
  // caller set, so tests of other dates do not come through here; locks and failures planted
  // earlier stay in force.
  c.platform.clock = {1991, 6, 3, hour, minute, 0, 1};
  c.platform.files[kOwnPath] = "";
  if (file) c.platform.files[kDataFile] = file;
  parameters.insert(parameters.begin(), {kOwnPath, "--check"});
  // std::nullopt stands for a system that hands over separate parameters, with no line as typed.
  c.status = run(c.platform, {parameters, std::nullopt});
  c.output = c.platform.output;
}

// Where the system hands the line as one text (Windows, DOS), the command
// is shown as typed: from the first character after the switch's blanks.
TEST(CheckLine, ACommandTypedAsOneTextIsShownAsTyped) {
  const struct {
    std::vector<std::string> arguments;  // after the program and --check
    const char* typed;                   // from the switch on
    const char* said;                    // the line's first words
  } cases[] = {
      {{"all", "0", "/none", "echo", "a  b"}, R"(/none echo "a  b")", R"(Runs "echo "a  b"")"},
      {{"all", "0", "/none", "x"}, "/none \t  x", R"(Runs "x")"},
      {{"all", "0", "/none"}, "/none", "Is a condition (no command is given)"},
      {{"all", "0", "/none"}, "/none  \t", "Is a condition (no command is given)"},
      // After --at and its time, the system's fourth parameter is the day.
      {{"--at", "1991-06-10 08:00", "all", "0", "/none", "echo", "a  b"},
       R"(all 0 /none echo "a  b")",
       R"(Runs "echo "a  b"")"},
  };
  for (const auto& c : cases) {
    FakePlatform platform;
    platform.files[kOwnPath] = "";
    std::vector<std::string> arguments = c.arguments;
    arguments.insert(arguments.begin(), {kOwnPath, "--check"});
    // The parameter "a  b" arrives without its quotes, so quotes in the output can only come from
    // the typed text. That text starts at the fourth parameter, which is the switch, or, with --at
    // and its time in front, the day: the check must then step over two more words to reach the
    // command.
    EXPECT_EQ(run(platform, {arguments, std::string(c.typed)}), 0) << c.typed;
    EXPECT_EQ(platform.output.rfind(c.said, 0), 0u) << c.typed << "\n" << platform.output;
  }
}

// With `w` the week starts on the named day, Monday for `all`. For `wed`, the run of Thursday 30
// May belongs to the week from Wednesday 29 May to Tuesday 4 June, so Monday 3 June is still
// covered and Wednesday 5 June is next. For `all` the next week starts on 10 June, but 00:00 lies
// in the range 23:00 to 01:00, so the boot named is at 01:00.
TEST(CheckLine, SaysWhatALineMeansAndWhatABootNowWouldDoAndTouchesNothing) {
  // The same day as the clock check() sets, so a once-a-day line at 10:20 finds its boot already
  // counted at 08:15.
  constexpr char kToday[] = "mon\n03\njun\n08\n15\n1991\n";
  // Distances run from the clock to the named minute: 10:20 to 14:00 is 3 h 40 min, 23:00 to 07:00
  // across midnight is 8 h. From a day on, minutes are dropped: Monday 10:20 to Wednesday 00:00 is
  // 1 day 13 h 40 min, said as 1 day 13 h.
  const struct {
    std::vector<std::string> line;
    int hour, minute;
    // Null means no data file. The default record that a load makes for an absent file reads as no
    // run yet, whereas other text without a date is quoted and said to be counted as no run.
    const char* file;
    const char* said;
  } cases[] = {
      {{"mon", "1", "/n0900-1400", "scan", "/home"},
       8,
       15,
       kFriday,
       "Runs \"scan /home\" on Mondays, on the first boot of the day, but not after 09:00 and "
       "before 14:00.\nThe last counted boot: fri may 31 1991 17:02.\nA boot would start "
       "/usr/bin/scan.\nA boot now (mon jun 03 1991 08:15) would run it.\n"},
      {{"MON", "1", "/N0900-1400", "scan"},
       10,
       20,
       kFriday,
       "Runs \"scan\" on Mondays, on the first boot of the day, but not after 09:00 and before "
       "14:00.\nThe last counted boot: fri may 31 1991 17:02.\nA boot would start "
       "/usr/bin/scan.\nA boot now (mon jun 03 1991 10:20) would not run it: inside the hours it "
       "must not run.\nThe next boot that would run it: the first at or after mon jun 03 1991 "
       "14:00, in 3 h 40 min.\n"},
      {{"tue", "0", "/none", "x"},
       8,
       15,
       kFriday,
       "Runs \"x\" on Tuesdays, at every boot, at any hour.\nThe last counted boot: fri may 31 "
       "1991 17:02.\nA boot would start /usr/bin/x.\nA boot now (mon jun 03 1991 08:15) would "
       "not run it: Not Tuesday.\nThe next boot that would run it: the first at or after tue "
       "jun 04 1991 00:00, in 15 h 45 min.\n"},
      {{"all", "1", "/n0000-0630", "x"},
       10,
       20,
       kToday,
       "Runs \"x\" every day, on the first boot of the day, but not after 00:00 and before "
       "06:30.\nThe last counted boot: mon jun 03 1991 08:15.\nA boot would start /usr/bin/x.\nA "
       "boot now (mon jun 03 1991 10:20) would not run it: booted earlier today at 08:15.\nThe "
       "next boot that would run it: the first at or after tue jun 04 1991 00:00, in 13 h 40 "
       "min.\n"},
      {{"any", "0", "/n2200-0700"},
       23,
       0,
       nullptr,
       "Is a condition (no command is given) every day, at every boot, but not after 22:00 and "
       "before 07:00, across midnight.\nIt ends with 0 when the job is due and with 1 when it "
       "is not.\nNo run is counted yet.\nA boot now (mon jun 03 1991 23:00) would end with 1: "
       "inside the hours it must not run.\nThe next boot that would run it: the first at or "
       "after tue jun 04 1991 07:00, in 8 h.\n"},
      {{"mon", "0", "/none"},
       8,
       15,
       "day\n00\nmot\n00\n00\n1991\n",
       "Is a condition (no command is given) on Mondays, at every boot, at any hour.\nIt ends "
       "with 0 when the job is due and with 1 when it is not.\nNo run is counted yet.\nA boot "
       "now (mon jun 03 1991 08:15) would end with 0: it is due.\n"},
      {{"all", "0", "/n1200-1200", "x"},
       12,
       30,
       nullptr,
       "Runs \"x\" every day, at every boot, at any hour (the range is empty).\nNo run is "
       "counted yet.\nA boot would start /usr/bin/x.\nA boot now (mon jun 03 1991 12:30) would "
       "run it.\n"},
      {{"mon", "v", "/none"},
       8,
       15,
       kFriday,
       "Prints the version on Mondays and runs nothing.\nThe last counted boot: fri may 31 1991 "
       "17:02.\nA boot now (mon jun 03 1991 08:15) would print the version and run nothing.\n"},
      {{"mon", "w", "/n0900-1400", "scan"},
       10,
       20,
       kFriday,
       "Runs \"scan\" once a week, at the first boot on or after Monday, but not after 09:00 and "
       "before 14:00.\nThe last run: fri may 31 1991 17:02.\nA boot would start "
       "/usr/bin/scan.\nA boot now (mon jun 03 1991 10:20) would not run it: inside the hours it "
       "must not run.\nThe next boot that would run it: the first at or after mon jun 03 1991 "
       "14:00, in 3 h 40 min.\n"},
      {{"wed", "w", "/none", "scan"},
       10,
       20,
       "thu\n30\nmay\n07\n00\n1991\n",
       "Runs \"scan\" once a week, at the first boot on or after Wednesday, at any hour.\nThe last "
       "run: thu may 30 1991 07:00.\nA boot would start /usr/bin/scan.\nA boot now (mon jun 03 "
       "1991 10:20) would not run it: it ran this week already, at thu may 30 1991 07:00.\nThe "
       "next boot that would run it: the first at or after wed jun 05 1991 00:00, in 1 day 13 "
       "h.\n"},
      {{"all", "w", "/n2300-0100", "scan"},
       10,
       20,
       kToday,
       "Runs \"scan\" once a week, at the first boot on or after Monday, but not after 23:00 and "
       "before 01:00, across midnight.\nThe last run: mon jun 03 1991 08:15.\nA boot would start "
       "/usr/bin/scan.\nA boot now (mon jun 03 1991 10:20) would not run it: it ran this week "
       "already, at mon jun 03 1991 08:15.\nThe next boot that would run it: the first at or "
       "after mon jun 10 1991 01:00, in 6 days 14 h.\n"},
      // A clock set back: the run it recorded holds until the week after it.
      {{"mon", "w", "/none", "scan"},
       8,
       15,
       "wed\n12\njun\n09\n00\n1991\n",
       "Runs \"scan\" once a week, at the first boot on or after Monday, at any hour.\nThe last "
       "run: wed jun 12 1991 09:00, later than now (the clock was set back?): a boot counts it "
       "as this week's run.\nA boot would start /usr/bin/scan.\nA boot now (mon jun 03 1991 "
       "08:15) would not run it: it ran this week already, at wed jun 12 1991 09:00.\nThe next "
       "boot that would run it: the first at or after mon jun 17 1991 00:00, in 13 days 15 "
       "h.\n"},
      // Anybody's bytes in a record reach the terminal made visible, and
      // what is no date counts as no run.
      {{"all", "0", "/none", "x"},
       8,
       15,
       "mon\n03\njun\n\x1b]0;x\x07\n\x1b[2J\x7f\x9b\n1991\n",
       "Runs \"x\" every day, at every boot, at any hour.\nThe record /opt/boot/WEEKRUN.DAT holds "
       "no date (mon 03 jun \\x1b]0;x\\x07 \\x1b[2J\\x7f\\x9b 1991): a boot counts it as no "
       "run.\nA boot would start /usr/bin/x.\nA boot now (mon jun 03 1991 08:15) would run "
       "it.\n"},
      {{"all", "1", "/none", "x"},
       8,
       15,
       "garbage\nzz\n",
       "Runs \"x\" every day, on the first boot of the day, at any hour.\nThe record "
       "/opt/boot/WEEKRUN.DAT holds no date (garbage zz): a boot counts it as no run.\nA "
       "boot would start /usr/bin/x.\nA boot now (mon jun 03 1991 08:15) would run it.\n"},
  };
  for (const auto& c : cases) {
    Checked checked;
    check(checked, c.line, c.hour, c.minute, c.file);
    EXPECT_EQ(checked.status, 0) << c.said;
    EXPECT_EQ(checked.output, c.said);
    // A boot in these states may make the data file, count itself or take the lock; the check does
    // none of it, even where it answers that the boot would run.
    EXPECT_EQ(checked.platform.writes, 0) << c.said;
    EXPECT_TRUE(checked.platform.lock_opens.empty()) << c.said;
    EXPECT_TRUE(checked.platform.commands.empty()) << c.said;
    // An absent data file stays absent: the default record is not made here.
    EXPECT_EQ(checked.platform.files.count(kDataFile), c.file ? 1u : 0u) << c.said;
  }
}

TEST(CheckLine, AWrongParameterGetsTheTextARunPrintsWhateverTheDay) {
  const struct {
    std::vector<std::string> line;
    const char* text;
  } cases[] = {
      {{"tuesday", "2", "/none"}, testing::kInvalidNumber},  // a Tuesday line, on a Monday
      {{"xyz", "1", "/none"}, testing::kInvalidDay},
      {{"fri", "1", "/n0900+1400"}, testing::kInvalidSwitch},
  };
  for (const auto& c : cases) {
    Checked checked;
    check(checked, c.line, 8, 15, kFriday);
    // A wrong parameter ends a check with 1, not with the 255 that marks a boot's failure.
    EXPECT_EQ(checked.status, 1) << c.text;
    EXPECT_EQ(checked.output, c.text);
    EXPECT_EQ(checked.platform.files[kDataFile], kFriday);
  }
}

TEST(CheckLine, TooFewParametersGetTheUsage) {
  Checked checked;
  // Day and number alone: the switch is needed even where no hours are barred, which is written
  // /none.
  check(checked, {"mon", "1"}, 8, 15, kFriday);
  EXPECT_EQ(checked.status, 1);
  EXPECT_EQ(checked.output.rfind("\nInsufficient number of parameters. \n\n", 0), 0u);
  EXPECT_EQ(checked.platform.files[kDataFile], kFriday);
}

TEST(CheckLine, ALoneSwitchGetsTheUsageAndAClockThatFailsItsReason) {
  FakePlatform alone;
  EXPECT_EQ(run(alone, {{kOwnPath, "--check"}, {}}), 1);
  EXPECT_EQ(alone.output.rfind("\nInsufficient number of parameters. \n\n", 0), 0u) << alone.output;

  FakePlatform clockless;
  clockless.clock_failure = "Operation not permitted";
  EXPECT_EQ(run(clockless, {{kOwnPath, "--check", "all", "0", "/none", "x"}, {}}), 255);
  EXPECT_NE(clockless.output.find("Cannot read the computer's clock: Operation not permitted."),
            std::string::npos)
      << clockless.output;
}

TEST(CheckLine, AClockBefore1991IsAReasonSaidPlainly) {
  Checked checked;
  checked.platform.files[kOwnPath] = "";
  checked.platform.files[kDataFile] = kFriday;
  // Set by hand, as check() would put 1991 back. 4 June 1990 is a Monday, weekday 1.
  checked.platform.clock = {1990, 6, 4, 8, 15, 0, 1};
  const int status = run(checked.platform, {{kOwnPath, "--check", "all", "0", "/none", "x"}, {}});
  EXPECT_EQ(status, 0);
  // The answer stops there: no last boot, no program and no next run are given. Not running for
  // this reason still counts as an answer, so the status is 0.
  EXPECT_EQ(checked.platform.output,
            "Runs \"x\" every day, at every boot, at any hour.\nA boot now (mon jun 04 1990 "
            "08:15) would not run it: the computer's clock has an incorrect year, before 1991.\n");
}

// What lies where a boot looks, one thing each, as the tests below combine
// them.
struct State {
  const char* name;
  void (*set_up)(FakePlatform&);
};

// These run after a Friday record has been planted, hence the erase for an absent record; the row
// with an earlier day's record plants the same bytes again.
const State kRecords[] = {
    {"no record", [](FakePlatform& p) { p.files.erase(kDataFile); }},
    {"today's record",
     [](FakePlatform& p) { p.files[kDataFile] = "mon\n03\njun\n08\n15\n1991\n"; }},
    {"an earlier day's record", [](FakePlatform& p) { p.files[kDataFile] = kFriday; }},
    {"an odd record", [](FakePlatform& p) { p.files[kDataFile] = "garbage\n"; }},
    {"a directory for a record",
     [](FakePlatform& p) {
       p.files.erase(kDataFile);
       p.others[kDataFile] = FileInfo::Kind::directory;
     }},
    {"another user's record",
     [](FakePlatform& p) {
       p.files[kDataFile] = kFriday;
       // A number that is neither of the two accounts tried, 0 and 1000, so the record is foreign
       // to both.
       p.file_owners[kDataFile] = 54321;
     }},
};
// The locks differ by owner, by mode or by whether they open. Rows that copy p.user_id need the
// account set before they run.
const State kLocks[] = {
    {"no lock", nullptr},
    {"its own lock",
     [](FakePlatform& p) {
       p.files[kLockFile] = "";
       p.file_owners[kLockFile] = p.user_id;
       p.permissions[kLockFile] = 0600;
     }},
    {"a lock others can open",
     [](FakePlatform& p) {
       p.files[kLockFile] = "";
       p.file_owners[kLockFile] = p.user_id;
       p.permissions[kLockFile] = 0644;
     }},
    {"another user's lock",
     [](FakePlatform& p) {
       p.files[kLockFile] = "";
       p.file_owners[kLockFile] = 54321;
       p.permissions[kLockFile] = 0600;
     }},
    {"a lock it cannot open",
     [](FakePlatform& p) {
       p.files[kLockFile] = "";
       p.permissions[kLockFile] = 0600;
       p.unopenable[kLockFile] = "Permission denied";
     }},
};
// Each reason bars changes in /opt/boot, which matters to a boot that has to make a lock or write
// its record.
const State kDirectories[] = {
    {"a writable directory", nullptr},
    {"a directory it cannot write",
     [](FakePlatform& p) { p.unchangeable["/opt/boot"] = "Permission denied"; }},
    {"a read-only file system",
     [](FakePlatform& p) { p.unchangeable["/opt/boot"] = "Read-only file system"; }},
};

// The one-line reason of a failure, as --check quotes it.
std::string reason_in(const std::string& output) {
  // The last "Cannot " is taken, so text printed before the failure does not get in. Check and
  // boot frame the sentence with different blanks and line ends, and cutting from here to the end
  // of "halted." makes the two comparable.
  const std::size_t start = output.rfind("Cannot ");
  if (start == std::string::npos) return "(none)";
  const std::size_t end = output.find("halted.", start);
  // The 7 is the length of "halted."; the caller's text must have that word after "Cannot ".
  return output.substr(start, end + 7 - start);
}

// The minute a check's next-run line names: "... at or after mon jun 03 1991 14:00".
std::optional<LocalTime> named_next_run(const std::string& output) {
  constexpr char kLead[] = "the first at or after ";
  const std::size_t at = output.find(kLead);
  if (at == std::string::npos) return std::nullopt;
  // The date and time take 21 characters, as in "mon jun 03 1991 14:00"; a zone name behind them
  // is left out. sizeof counts the ending NUL, hence the 1 taken off.
  const std::string when = output.substr(at + sizeof kLead - 1, 21);
  constexpr std::string_view kDays = "sunmontuewedthufrisat";
  constexpr std::string_view kMonths = "janfebmaraprmayjunjulaugsepoctnovdec";
  LocalTime t;
  // Names are three letters each, so the offset divided by 3 is the index: "mon" is at 3 and gives
  // 1, "jun" at 15 gives 5, and months add 1 to get 6.
  t.weekday = static_cast<int>(kDays.find(when.substr(0, 3)) / 3);
  t.month = static_cast<int>(kMonths.find(when.substr(4, 3)) / 3) + 1;
  t.day = std::stoi(when.substr(8, 2));
  t.year = std::stoi(when.substr(11, 4));
  t.hour = std::stoi(when.substr(16, 2));
  t.minute = std::stoi(when.substr(19, 2));
  return t;
}

// Tries 2 accounts, 6 records, 5 locks, 3 directories and 3 lines in every combination, 540
// states. Each state is built twice, once for the check and once for the boot, because the boot
// may change what it finds and the check must be judged by the state before.
TEST(CheckLine, PredictsWhatABootInTheSameStateThenDoes) {
  const struct {
    std::vector<std::string> line;
    int hour, minute;
  } lines[] = {
      {{"all", "1", "/none", "x"}, 10, 20},        // runs, or booted earlier
      {{"mon", "0", "/n0900-1400", "x"}, 10, 20},  // inside the range: writes no record
      {{"tue", "0", "/none", "x"}, 10, 20},        // the wrong day
  };
  for (std::uint64_t user : {0, 1000}) {
    for (const State& record : kRecords) {
      for (const State& lock : kLocks) {
        for (const State& directory : kDirectories) {
          for (const auto& line : lines) {
            const std::string state = std::string(record.name) + ", " + lock.name + ", " +
                                      directory.name + ", user " + std::to_string(user) + ": " +
                                      line.line[0] + " " + line.line[1] + " " + line.line[2];
            const auto prepare = [&](FakePlatform& p) {
              // The account comes first because lock rows read it; the Friday record comes before
              // the rows, which may replace or remove it.
              p.user_id = user;
              p.files[kOwnPath] = "";
              p.clock = {1991, 6, 3, line.hour, line.minute, 0, 1};
              p.files[kDataFile] = kFriday;
              for (const State* s : {&record, &lock, &directory}) {
                if (s->set_up) s->set_up(p);
              }
            };
            FakePlatform checked;
            prepare(checked);
            // The whole map is compared, so a lock or temporary file left by the check would show
            // as well.
            const auto files_before = checked.files;
            std::vector<std::string> words = line.line;
            words.insert(words.begin(), {kOwnPath, "--check"});
            const int check_status = run(checked, {words, std::nullopt});
            EXPECT_EQ(checked.files, files_before) << state;
            EXPECT_EQ(checked.writes, 0) << state;
            EXPECT_TRUE(checked.lock_opens.empty()) << state;

            FakePlatform booted;
            prepare(booted);
            words.erase(words.begin() + 1);
            const int boot_status = run(booted, {words, std::nullopt});
            const bool failed = boot_status == 255;
            // The full stop matters: "The next boot that would run it:" ends in a colon and "would
            // not run it" has other words, so only a yes for this boot matches.
            EXPECT_EQ(checked.output.find(" would run it.") != std::string::npos,
                      !booted.commands.empty())
                << state << "\n"
                << checked.output;
            if (failed) {
              // A boot that fails ends here, with status and reason equal; its next run is not
              // followed.
              EXPECT_EQ(check_status, 255) << state << "\n" << checked.output;
              EXPECT_EQ(reason_in(checked.output), reason_in(booted.output)) << state;
              continue;
            }
            // The next boot it names, after this one, fails where it says so.
            bool next_failed = false;
            if (const std::optional<LocalTime> next = named_next_run(checked.output)) {
              // The same platform goes on, so this second boot meets the record and the lock as
              // the first one left them.
              booted.clock = *next;
              booted.output.clear();
              next_failed = run(booted, {words, std::nullopt}) == 255;
              EXPECT_EQ(reason_in(checked.output),
                        next_failed ? reason_in(booted.output) : "(none)")
                  << state << "\n"
                  << checked.output;
            }
            // So a check ends with 255 also when this boot does not fail and only the next one
            // does.
            EXPECT_EQ(check_status, next_failed ? 255 : 0) << state << "\n" << checked.output;
          }
        }
      }
    }
  }
}

// The third row shows why the day alone does not settle the answer: Thursday starts at 00:00,
// inside the range 23:59 to 08:00, so the first minute that runs is 08:00.
TEST(CheckLine, ANextRunItNamesRunsAndTheMinuteBeforeDoesNot) {
  const struct {
    std::vector<std::string> line;
    LocalTime now;
    const char* file;
    // The minute the check must name, and `said` is the same minute in its words; both are written
    // out, so the text and the boot's behaviour are held to one value.
    LocalTime next;
    const char* said;
  } cases[] = {
      {{"all", "0", "/n2200-0700", "x"},
       {1991, 6, 3, 23, 0, 0, 1},
       kFriday,
       {1991, 6, 4, 7, 0, 0, 2},
       "tue jun 04 1991 07:00"},
      {{"all", "1", "/none", "x"},
       {1991, 6, 3, 10, 20, 0, 1},
       "mon\n03\njun\n08\n15\n1991\n",
       {1991, 6, 4, 0, 0, 0, 2},
       "tue jun 04 1991 00:00"},
      {{"thu", "1", "/n2359-0800", "x"},
       {1991, 6, 3, 10, 20, 0, 1},
       kFriday,
       {1991, 6, 6, 8, 0, 0, 4},
       "thu jun 06 1991 08:00"},
  };
  for (const auto& c : cases) {
    // Each call boots a new platform from the same record and returns how many commands were
    // started, 1 or 0, so one boot cannot count itself for the next.
    const auto boot_at = [&](LocalTime t) {
      FakePlatform p;
      p.files[kOwnPath] = "";
      p.files[kDataFile] = c.file;
      p.clock = t;
      std::vector<std::string> words = c.line;
      words.insert(words.begin(), kOwnPath);
      (void)run(p, {words, std::nullopt});
      return p.commands.size();
    };
    FakePlatform checked;
    checked.files[kOwnPath] = "";
    checked.files[kDataFile] = c.file;
    checked.clock = c.now;
    std::vector<std::string> words = c.line;
    words.insert(words.begin(), {kOwnPath, "--check"});
    EXPECT_EQ(run(checked, {words, std::nullopt}), 0);
    LocalTime before = c.next;
    if (before.minute > 0) {
      --before.minute;
    } else {
      before = {c.next.year, c.next.month, c.next.day - 1, 23, 59, 0, (c.next.weekday + 6) % 7};
    }
    const std::string next_line =
        std::string("The next boot that would run it: the first at or after ") + c.said + ", in ";
    EXPECT_NE(checked.output.find(next_line), std::string::npos) << checked.output;
    EXPECT_EQ(boot_at(c.next), 1u) << next_line;
    EXPECT_EQ(boot_at(before), 0u) << next_line;
  }
}

// The record a link leads to is locked beside it too: there the lock must
// be made, so the check looks there as well.
TEST(CheckLine, JudgesTheLockBesideTheRecordALinkLeadsTo) {
  // The link stands in /opt/boot, which can be changed; only /srv/jobs, where it leads, cannot. A
  // check that looked at the link's own directory alone would find no obstacle.
  const auto prepare = [](FakePlatform& p) {
    p.files[kOwnPath] = "";
    p.files.erase(kDataFile);
    p.links[kDataFile] = {"/srv/jobs/WEEKRUN.DAT", 0};
    p.files["/srv/jobs/WEEKRUN.DAT"] = kFriday;
    p.unchangeable["/srv/jobs"] = "Read-only file system";
  };
  FakePlatform checked;
  prepare(checked);
  EXPECT_EQ(run(checked, {{kOwnPath, "--check", "all", "0", "/n0000-2359", "x"}, {}}), 255);
  // The message names the data file by the link and the lock by the place it leads to.
  EXPECT_NE(checked.output.find("would fail: Cannot lock the data file /opt/boot/WEEKRUN.DAT: "
                                "/srv/jobs/WEEKRUN.DAT.lock: Read-only file system."),
            std::string::npos)
      << checked.output;
  FakePlatform booted;
  prepare(booted);
  EXPECT_EQ(run(booted, {{kOwnPath, "all", "0", "/n0000-2359", "x"}, {}}), 255);
  EXPECT_NE(booted.output.find("/srv/jobs/WEEKRUN.DAT.lock: Read-only file system."),
            std::string::npos);
}

TEST(CheckLine, ADataFileThatCannotBeReadIsSaidAndNothingElseHappens) {
  Checked checked;
  // Planted before check(), which adds the file itself; both are needed, as an absent file would
  // not be a read failure.
  checked.platform.unreadable[kDataFile] = "Permission denied";
  check(checked, {"all", "0", "/none", "x"}, 8, 15, kFriday);
  EXPECT_EQ(checked.status, 255);
  // Without a record there is no last boot to show and no next run to work out, so the answer ends
  // with the failure, in the boot's own words.
  EXPECT_EQ(checked.output,
            "Runs \"x\" every day, at every boot, at any hour.\nA boot now (mon jun 03 1991 "
            "08:15) would fail: Cannot read the data file /opt/boot/WEEKRUN.DAT: Permission "
            "denied.  Program WEEKRUN halted.\n");
}

// A normal account checks root's job: the answer is its own, and the
// record it may read is shown all the same.
TEST(CheckLine, SaysWhoseAnswerItIsWhereAnotherAccountOwnsTheJobsFiles) {
  const struct {
    const char* name;
    void (*set_up)(FakePlatform&);
    bool whose;  // the line that the answer is this account's
  } cases[] = {{"root's record and lock, checked by root", [](FakePlatform&) {}, false},
               {"root's record and lock, checked by a user",
                [](FakePlatform& p) {
                  p.user_id = 1000;
                  p.unchangeable["/opt/boot"] = "Permission denied";
                },
                true},
               {"the user's own",
                [](FakePlatform& p) {
                  p.user_id = 1000;
                  p.file_owners[kDataFile] = 1000;
                  p.file_owners[kLockFile] = 1000;
                },
                false}};
  for (const auto& c : cases) {
    Checked checked;
    checked.platform.files[kLockFile] = "";
    checked.platform.permissions[kLockFile] = 0600;
    checked.platform.unopenable[kLockFile] = "Permission denied";
    c.set_up(checked.platform);
    // The lock that does not open fits only an account other than its owner, so root and the owner
    // have it cleared again. A path without an entry in file_owners reads as 0, root's number.
    if (checked.platform.user_id == 0 || checked.platform.file_owners[kLockFile] != 0) {
      checked.platform.unopenable.clear();
    }
    check(checked, {"mon", "1", "/n0900-1400", "scan"}, 8, 15, kFriday);
    const std::string& said = checked.output;
    // The comparison with `whose` works both ways: the sentence must appear in the one row and be
    // absent from the other two.
    EXPECT_EQ(said.find("This answers for a boot as this account, which does not own the job's "
                        "files; --check as root (with sudo) answers for a boot as root.\n") !=
                  std::string::npos,
              c.whose)
        << c.name << "\n"
        << said;
    EXPECT_NE(said.find("The last counted boot: fri may 31 1991 17:02.\n"), std::string::npos)
        << c.name << "\n"
        << said;
    // The user who cannot open root's lock gets 255, as a boot by that account would fail.
    EXPECT_EQ(checked.status, c.whose ? 255 : 0) << c.name << "\n" << said;
  }
}

TEST(CheckLine, SaysWhichProgramABootWouldStartAndFailsWhereNoneIsThere) {
  const struct {
    // The first word of the command is what is looked up. An assignment in front, as in FLAG=1, or
    // a builtin such as cd leaves the line to the shell, so the absent missing-job inside is not
    // reported and the status stays 0.
    const char* command;
    const char* said;  // the program's line, or the boot's failure
    int status;
  } cases[] = {
      {"scan /home", "A boot would start /usr/bin/scan.\n", 0},
      {"/usr/local/sbin/clean-tmp",
       "A boot now (mon jun 03 1991 08:15) would fail: the command's program "
       "/usr/local/sbin/clean-tmp is not there (the shell would end with 127, and the day would "
       "be counted).\n",
       255},
      {"missing-job --now",
       "A boot now (mon jun 03 1991 08:15) would fail: the command's program missing-job is not "
       "there (the shell would end with 127, and the day would be counted).\n",
       255},
      {"cd /tmp && missing-job",
       "The shell runs the command line itself (a builtin or shell syntax): its program is not "
       "judged.\n",
       0},
      {"FLAG=1 missing-job",
       "The shell runs the command line itself (a builtin or shell syntax): its program is not "
       "judged.\n",
       0},
      {"/opt/jobs/noexec.sh --now",
       "A boot now (mon jun 03 1991 08:15) would fail: the command's program "
       "/opt/jobs/noexec.sh is not executable (the shell would end with 126, and the day would "
       "be counted).\n",
       255},
      {"/opt/jobs",
       "A boot now (mon jun 03 1991 08:15) would fail: the command's program /opt/jobs is a "
       "directory (the shell would end with 126, and the day would be counted).\n",
       255},
  };
  for (const auto& c : cases) {
    Checked checked;
    checked.platform.missing_programs = {"/usr/local/sbin/clean-tmp", "missing-job"};
    checked.platform.unexecutable_programs = {"/opt/jobs/noexec.sh"};
    // An entry is enough to make the path a directory, which gives 126 like a file without execute
    // permission.
    checked.platform.directories["/opt/jobs"] = {};
    check(checked, {"all", "0", "/none", c.command}, 8, 15, kFriday);
    EXPECT_NE(checked.output.find(c.said), std::string::npos) << c.command << "\n"
                                                              << checked.output;
    EXPECT_EQ(checked.status, c.status) << c.command;
  }
  // Not due now: the boot that next runs it would meet the same.
  Checked later;
  later.platform.missing_programs = {"missing-job"};
  check(later, {"tue", "0", "/none", "missing-job"}, 8, 15, kFriday);
  EXPECT_EQ(later.status, 255);
  EXPECT_NE(later.output.find("That boot would fail: the command's program missing-job is not "
                              "there (the shell would end with 127, and the day would be "
                              "counted).\n"),
            std::string::npos)
      << later.output;
}

// --at asks about a boot at another minute, with the record as it is now.
TEST(CheckLine, AtAMinuteSaysWhatABootThenWouldDo) {
  // The Friday record lies in the week before Monday 3 June, so the `w` line is due on Tuesday 4
  // June.
  const struct {
    // check() puts --check in front, so --at follows it directly, before the day. A blank or a T
    // may part date and time; 29 February 1991 is refused, as 1991 is no leap year.
    std::vector<std::string> line;
    // A time that cannot be read ends with 255, too few parameters after a good time with 1.
    int status;
    const char* said;  // the output's end
  } cases[] = {
      {{"--at", "1991-06-10 08:15", "mon", "1", "/n0900-1400", "x"},
       0,
       "A boot at mon jun 10 1991 08:15 would run it.\n"},
      {{"--at", "1991-06-10T10:00", "mon", "1", "/n0900-1400", "x"},
       0,
       "A boot at mon jun 10 1991 10:00 would not run it: inside the hours it must not run.\nThe "
       "next boot that would run it: the first at or after mon jun 10 1991 14:00, in 4 h.\n"},
      {{"--at", "1991-06-04 08:00", "mon", "w", "/none", "x"},
       0,
       "A boot at tue jun 04 1991 08:00 would run it.\n"},
      {{"--at", "1991-02-29 08:00", "mon", "1", "/none", "x"},
       255,
       "The time after --at must be a local date and minute such as \"2027-01-11 08:00\", not "
       "\"1991-02-29 08:00\".\n"},
      {{"--at", "tomorrow", "mon", "1", "/none", "x"},
       255,
       "The time after --at must be a local date and minute such as \"2027-01-11 08:00\", not "
       "\"tomorrow\".\n"},
      {{"--at"},
       255,
       "The time after --at must be a local date and minute such as \"2027-01-11 08:00\", not "
       "\"\".\n"},
      {{"--at", "1991-06-10 08:15", "mon", "1"}, 1, "   or     WEEKRUN ALL 1 /n0900-1400"},
  };
  for (const auto& c : cases) {
    Checked checked;
    // The clock stands at Monday 3 June 08:15, yet the second row's distance is 4 h: it counts
    // from the minute asked about, 10:00, to 14:00.
    check(checked, c.line, 8, 15, kFriday);
    EXPECT_EQ(checked.status, c.status) << checked.output;
    const std::string said = c.said;
    EXPECT_NE(checked.output.find(said), std::string::npos) << checked.output;
    EXPECT_EQ(checked.platform.files[kDataFile], kFriday);
    EXPECT_TRUE(checked.platform.commands.empty());
  }
}

// A lock another process holds now: the check takes none, names the holder
// from the system's table, and says the boot's reason, which the boot then
// gives after its wait; where the table names nobody, the lock counts as had.
TEST(CheckLine, ALockAnotherProcessHoldsIsTheBootsFailureAndNamesIt) {
  const std::string reason =
      "Cannot lock the data file /opt/boot/WEEKRUN.DAT: process 77 (backup) kept it locked for 5 "
      "seconds.  Program WEEKRUN halted.";
  Checked checked;
  checked.platform.files[kLockFile] = "";
  // The fake keeps held locks by lock_key(), so the entry must be made from the same path the
  // program will lock.
  checked.platform.held_locks->insert(checked.platform.lock_key(kLockFile));
  checked.platform.lock_holders[kLockFile] = {77, "backup"};
  check(checked, {"all", "0", "/none", "x"}, 8, 15, kFriday);
  EXPECT_EQ(checked.status, 255);
  EXPECT_NE(checked.output.find("A boot now (mon jun 03 1991 08:15) would fail: " + reason + "\n"),
            std::string::npos)
      << checked.output;
  EXPECT_TRUE(checked.platform.lock_opens.empty());

  FakePlatform& booted = checked.platform;
  booted.output.clear();
  const int status = run(booted, {{kOwnPath, "all", "0", "/none", "x"}, std::nullopt});
  EXPECT_EQ(status, 255);
  // A boot sets the reason between blank lines and indents it, where the check ends its own
  // sentence with it.
  EXPECT_NE(booted.output.find("\n\n    " + reason + " \n\n"), std::string::npos) << booted.output;
  EXPECT_TRUE(booted.commands.empty());

  // Held as before but with nobody named: the check cannot tell that the lock is held without
  // trying it, which it does not do, and so ends with 0.
  Checked unnamed;
  unnamed.platform.files[kLockFile] = "";
  unnamed.platform.held_locks->insert(unnamed.platform.lock_key(kLockFile));
  check(unnamed, {"all", "0", "/none", "x"}, 8, 15, kFriday);
  EXPECT_EQ(unnamed.status, 0) << unnamed.output;
}

// A lock others can open, on a volume that keeps no modes (FAT): the boot's
// failure; on one where only trying tells (FUSE, network volumes): said.
TEST(CheckLine, ALockOnAVolumeThatKeepsNoModesIsSaidAsFarAsItCanBeKnown) {
  const struct {
    // failed() says the volume is known to keep no modes, and its text is quoted in the message;
    // untold() says nobody knows before the attempt, which yields a warning and status 0.
    Status volume;
    int status;
    const char* said;
  } cases[] = {
      {Status::failed("the volume keeps no modes"), 255,
       "A boot now (mon jun 03 1991 08:15) would fail: Cannot lock the data file "
       "/opt/boot/WEEKRUN.DAT: /opt/boot/WEEKRUN.DAT.lock: others can open it, and it cannot be "
       "made private: the volume keeps no modes (remove it, or let its owner make it private).  "
       "Program WEEKRUN halted.\n"},
      {Status::untold(), 0,
       "A boot will try to make the lock /opt/boot/WEEKRUN.DAT.lock private, on a volume where "
       "only that try tells whether it keeps modes: it may fail there.\n"},
  };
  for (const auto& c : cases) {
    Checked checked;
    checked.platform.files[kLockFile] = "";
    checked.platform.permissions[kLockFile] = 0644;
    checked.platform.volume_modes[kLockFile] = c.volume;
    check(checked, {"all", "0", "/none", "x"}, 8, 15, kFriday);
    EXPECT_EQ(checked.status, c.status) << checked.output;
    EXPECT_NE(checked.output.find(c.said), std::string::npos) << checked.output;
    // Still 0644: the check speaks of making the lock private and leaves that to the boot.
    EXPECT_EQ(checked.platform.permissions[kLockFile], 0644u);
  }
}

// A processor a boot could not start is that boot's failure, word for word,
// now or at the next boot that would run the line; it comes before the
// program's search, which the shell never reaches.
TEST(CheckLine, AProcessorThatCouldNotStartIsTheBootsFailure) {
  const std::string failure =
      "Cannot start the command processor /bin/sh: Permission denied.  Program WEEKRUN halted.";
  const struct {
    // The second row has no command and still fails, so a condition depends on the processor too.
    // The third is not due on a Monday, so the failure is told of the next boot that would run it.
    std::vector<std::string> line;
    const char* said;
  } cases[] = {
      {{"all", "0", "/none", "missing-job"}, "A boot now (mon jun 03 1991 08:15) would fail: "},
      {{"all", "0", "/none"}, "A boot now (mon jun 03 1991 08:15) would fail: "},
      {{"tue", "0", "/none", "x"}, "That boot would fail: "},
  };
  for (const auto& c : cases) {
    Checked checked;
    // The program is absent as well, so both failures are possible and only the processor's may be
    // said.
    checked.platform.missing_programs = {"missing-job"};
    checked.platform.start_failure = "Permission denied";
    check(checked, c.line, 8, 15, kFriday);
    EXPECT_EQ(checked.status, 255) << checked.output;
    EXPECT_NE(checked.output.find(c.said + failure + "\n"), std::string::npos) << checked.output;
    EXPECT_EQ(checked.output.find("is not there"), std::string::npos) << checked.output;
    EXPECT_TRUE(checked.platform.commands.empty());
  }
}

// Where the processor is cmd.exe, its first word is judged as cmd reads it.
TEST(CheckLine, OnCmdAProgramIsJudgedAsCmdFindsIt) {
  const struct {
    // ECHO is taken as a builtin in capitals too, and an absent program is worded the way cmd.exe
    // reports it, without the status 127 named for /bin/sh.
    const char* command;
    const char* said;
    int status;
  } cases[] = {
      {"C:\\nothere.exe",
       "would fail: the command's program C:\\nothere.exe is not there "
       "(cmd.exe would say it is not recognized, and the day would be "
       "counted).\n",
       255},
      {"SCAN.EXE /quick", "A boot would start /usr/bin/SCAN.EXE.\n", 0},
      {"ECHO Ran", "The shell runs the command line itself", 0},
  };
  for (const auto& c : cases) {
    Checked checked;
    checked.platform.cmd_processor = true;
    checked.platform.missing_programs = {"C:\\nothere.exe"};
    check(checked, {"all", "0", "/none", c.command}, 8, 15, kFriday);
    EXPECT_EQ(checked.status, c.status) << checked.output;
    EXPECT_NE(checked.output.find(c.said), std::string::npos) << checked.output;
  }
}

// How far the next run is, in days, hours and minutes: a day and an hour
// shown only where they are whole ones, minutes only under a day.
TEST(CheckLine, TheDistanceToTheNextRunCountsDaysHoursAndMinutes) {
  // Every run named is at 00:00 of the given day. Monday 23:50 to Wednesday is 1 day and 10
  // minutes, said as "in 1 day"; 22:59 to Thursday is 2 days 1 h 1 min, said without the minute.
  const struct {
    const char* day;
    int hour, minute;  // on Monday 3 June 1991
    const char* distance;
  } cases[] = {
      {"tue", 0, 10, "in 23 h 50 min"}, {"wed", 23, 50, "in 1 day"}, {"wed", 23, 0, "in 1 day 1 h"},
      {"tue", 22, 30, "in 1 h 30 min"}, {"tue", 22, 0, "in 2 h"},    {"tue", 23, 59, "in 1 min"},
      {"thu", 22, 59, "in 2 days 1 h"},
  };
  for (const auto& c : cases) {
    Checked checked;
    check(checked, {c.day, "0", "/none", "x"}, c.hour, c.minute, kFriday);
    EXPECT_NE(checked.output.find(std::string(" 00:00, ") + c.distance + ".\n"), std::string::npos)
        << c.day << " " << c.hour << ":" << c.minute << "\n"
        << checked.output;
  }
}

// Where the first minute that would run comes in a skipped hour, the walk
// goes on from the first minute that comes, and from there to the next
// that runs when that one does not (here, a day the line does not name).
TEST(CheckLine, PastASkippedHourTheNextRunIsTheFirstThatComesAndRuns) {
  Checked checked;
  // The clock jumps from 22:59 to Tuesday 00:00. The range 22:00 to 23:05 would end at a minute
  // that never comes, and Tuesday is not the line's day, so the next run is Monday 10 June at
  // 00:00, outside the range.
  for (int minute = 0; minute < 60; ++minute) {
    checked.platform.skipped_minutes.push_back({1991, 6, 3, 23, minute, 0, 1});
  }
  check(checked, {"mon", "0", "/n2200-2305", "x"}, 22, 30, kFriday);
  EXPECT_NE(checked.output.find("The next boot that would run it: the first at or after mon jun "
                                "10 1991 00:00, in 6 days 1 h.\n"),
            std::string::npos)
      << checked.output;
}

// Samoa skipped 30 December 2011 whole: a Friday line's next run is not a
// minute of that day, but the next Friday's first.
TEST(CheckLine, PastASkippedDayTheNextRunIsAMinuteThatComes) {
  Checked checked;
  // All 1440 minutes of that Friday, weekday 5: minute 1439 becomes 23:59.
  for (int minute = 0; minute < 24 * 60; ++minute) {
    checked.platform.skipped_minutes.push_back({2011, 12, 30, minute / 60, minute % 60, 0, 5});
  }
  checked.platform.files[kOwnPath] = "";
  checked.platform.files[kDataFile] = kFriday;
  // Thursday, an hour before midnight, so the Friday that does not come would be the very next
  // day.
  checked.platform.clock = {2011, 12, 29, 23, 0, 0, 4};
  checked.status =
      run(checked.platform, {{kOwnPath, "--check", "fri", "0", "/none", "x"}, std::nullopt});
  EXPECT_NE(checked.platform.output.find("The next boot that would run it: the first at or after "
                                         "fri jan 06 2012 00:00, in "),
            std::string::npos)
      << checked.platform.output;
}

// A once-a-week run recorded years ahead (a clock set back far): the next
// boot that runs it is in the week after the record's.
TEST(CheckLine, ARunRecordedFarAheadRunsTheWeekAfterIt) {
  Checked checked;
  // The record's week starts on Monday 5 January 2099, so the next one starts on 12 January. The
  // search has to get there from 1991, and a limit on how far it looks would have to allow for
  // that.
  check(checked, {"mon", "w", "/none", "x"}, 8, 15, "mon\n05\njan\n08\n00\n2099\n");
  EXPECT_EQ(checked.status, 0) << checked.output;
  EXPECT_NE(checked.output.find("would not run it: it ran this week already, at mon jan 05 2099 "
                                "08:00.\nThe next boot that would run it: the first at or after "
                                "mon jan 12 2099 00:00, in "),
            std::string::npos)
      << checked.output;
}

// Clocks go back from 02:00 EDT to 01:00 EST: at 01:16 EDT the zone is the
// minute's own, and the next boot that runs a line whose range starts at
// 01:00 is the repeated hour's 01:00 EST, 44 minutes later in real time.
TEST(CheckLine, TheRepeatedHourIsTheClocksOwnAndComesAgain) {
  Checked checked;
  FakePlatform& p = checked.platform;
  p.zone = "EDT";
  // Offsets are in minutes from UTC: -240 is four hours behind, and -300 five.
  p.utc_offset = -240;
  p.later_zone = "EST";
  p.later_offset = -300;
  p.zone_change = LocalTime{2027, 11, 7, 2, 0, 0, 0};
  for (int minute = 0; minute < 60; ++minute) {
    // 01:00 to 01:59 come twice, so a time in them is settled only by its zone or by summer_time.
    p.repeated_minutes.push_back({2027, 11, 7, 1, minute, 0, 0});
  }
  p.files[kOwnPath] = "";
  p.files[kDataFile] = kFriday;
  p.clock = {2027, 11, 7, 1, 16, 0, 0};
  // The first pass, in EDT. The range bars minutes after 01:00 and before 14:00, so 01:00 itself
  // may run: in the second pass it comes 60 - 16 = 44 minutes later.
  p.clock.summer_time = 1;
  checked.status = run(p, {{kOwnPath, "--check", "sun", "0", "/n0100-1400", "x"}, std::nullopt});
  EXPECT_EQ(checked.status, 0);
  EXPECT_NE(p.output.find("A boot now (sun nov 07 2027 01:16 EDT) would not run it: inside the "
                          "hours it must not run.\nThe next boot that would run it: the first at "
                          "or after sun nov 07 2027 01:00 EST, in 44 min.\n"),
            std::string::npos)
      << p.output;
  // In its second pass the same minute is the later zone's, and nothing
  // comes again.
  p.output.clear();
  // Now 01:16 EST, and 01:00 has passed for good today, so the run waits for 14:00, 12 h 44 min
  // on.
  p.clock.summer_time = 0;
  run(p, {{kOwnPath, "--check", "sun", "0", "/n0100-1400", "x"}, std::nullopt});
  EXPECT_NE(p.output.find("A boot now (sun nov 07 2027 01:16 EST) would not run it: inside the "
                          "hours it must not run.\nThe next boot that would run it: the first at "
                          "or after sun nov 07 2027 14:00 EST, in 12 h 44 min.\n"),
            std::string::npos)
      << p.output;
}

// Clocks go from 02:00 to 03:00: no boot comes at 02:30, the first at 03:00.
TEST(CheckLine, TheNextRunIsAMinuteTheClockHas) {
  Checked checked;
  checked.platform.zone = "CET";
  checked.platform.utc_offset = 60;
  checked.platform.zone_change = LocalTime{2027, 3, 28, 2, 0, 0, 0};
  checked.platform.later_zone = "CEST";
  checked.platform.later_offset = 120;
  // 02:00 to 02:59 do not exist, so the range's end at 02:30 never comes. The first minute after
  // it is 03:00 CEST, which is 30 minutes from 01:30 CET in real time though the clock shows 90.
  for (int minute = 0; minute < 60; ++minute) {
    checked.platform.skipped_minutes.push_back({2027, 3, 28, 2, minute, 0, 0});
  }
  checked.platform.files[kOwnPath] = "";
  checked.platform.files[kDataFile] = kFriday;
  checked.platform.clock = {2027, 3, 28, 1, 30, 0, 0};
  EXPECT_EQ(run(checked.platform, {{kOwnPath, "--check", "sun", "1", "/n0100-0230", "x"}, {}}), 0);
  EXPECT_NE(checked.platform.output.find(
                "A boot now (sun mar 28 2027 01:30 CET) would not run it: inside the hours it "
                "must not run.\nThe next boot that would run it: the first at or after sun mar 28 "
                "2027 03:00 CEST, in 30 min.\n"),
            std::string::npos)
      << checked.platform.output;
}

TEST(Help, SaysHowToUseTodaysProgramAndTouchesNothing) {
  FakePlatform platform;
  EXPECT_EQ(run(platform, {{kOwnPath, "--help"}, std::nullopt}), 0);
  const std::string& help = platform.output;
  EXPECT_EQ(help.rfind("Usage: weekrun [--quiet] day number /n_time-time", 0), 0u) << help;
  // Words a user needs to find in the help; the wording around them is free to change.
  for (const char* part : {"--check", "--at", "--quiet", "--version", "Exit status", "255", ".DAT",
                           "man weekrun", "w: once a week"}) {
    EXPECT_NE(help.find(part), std::string::npos) << part;
  }
  EXPECT_EQ(help.back(), '\n');
  EXPECT_TRUE(platform.lock_opens.empty());
  EXPECT_EQ(platform.writes, 0);
  // A first boot makes a default data file; asking for help must not.
  EXPECT_TRUE(platform.files.empty());
  // With more parameters it is a day like any other: a mistyped one.
  FakePlatform more;
  // The result is 255, while --check answers an unknown day with 1.
  EXPECT_EQ(run(more, {{kOwnPath, "--help", "1", "/none"}, std::nullopt}), 255);
}

TEST(Version, IsPrintedAloneAndTouchesNothing) {
  FakePlatform platform;
  EXPECT_EQ(run(platform, {{kOwnPath, "--version"}, std::nullopt}), 0);
  // Compared whole, so no other line may come with it. WEEKRUN_VERSION is a string literal joined
  // in at compile time, so the expected text follows that macro.
  EXPECT_EQ(platform.output, "WEEKRUN version " WEEKRUN_VERSION "\n");
  EXPECT_TRUE(platform.lock_opens.empty());
  EXPECT_EQ(platform.writes, 0);
}

}  // namespace
}  // namespace weekrun
