#include "conditions/next_run.h"

#include <gtest/gtest.h>

#include "civil_days.h"
#include "common/clock_snapshot.h"

namespace weekrun {
namespace {

using testing::days_from_civil;

JobLine line_of(const std::vector<std::string>& parameters) {
  JobLine line;
  EXPECT_EQ(read_job_line(build_run_parameters(parameters), &line), LineFault::none);
  return line;
}

std::string text_of(const LocalTime& t) { return snapshot_of(t).time_line; }

TEST(MinuteAfter, CarriesTheHourTheDayTheMonthAndTheYear) {
  const struct {
    LocalTime from;
    const char* after;
  } cases[] = {
      {{1991, 6, 3, 8, 15, 42, 1}, "mon jun 03 08:16:00 1991\n"},
      {{1991, 6, 3, 8, 58, 0, 1}, "mon jun 03 08:59:00 1991\n"},
      {{1991, 6, 3, 22, 59, 0, 1}, "mon jun 03 23:00:00 1991\n"},
      {{1991, 6, 3, 23, 0, 0, 1}, "mon jun 03 23:01:00 1991\n"},
      {{1991, 6, 3, 8, 59, 0, 1}, "mon jun 03 09:00:00 1991\n"},
      {{1991, 6, 3, 23, 59, 0, 1}, "tue jun 04 00:00:00 1991\n"},
      {{1991, 6, 30, 23, 59, 0, 0}, "mon jul 01 00:00:00 1991\n"},
      {{1991, 2, 28, 23, 59, 0, 4}, "fri mar 01 00:00:00 1991\n"},
      {{1992, 2, 28, 23, 59, 0, 5}, "sat feb 29 00:00:00 1992\n"},
      {{2000, 2, 28, 23, 59, 0, 1}, "tue feb 29 00:00:00 2000\n"},
      {{2100, 2, 28, 23, 59, 0, 0}, "mon mar 01 00:00:00 2100\n"},
      {{2026, 12, 31, 23, 59, 0, 4}, "fri jan 01 00:00:00 2027\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(text_of(minute_after(c.from)), c.after);
}

TEST(MinuteAfter, TheLastMinuteOfEachDayOfTenYearsLeadsToTheNextDay) {
  LocalTime t{1991, 1, 1, 23, 59, 0, 2};  // a Tuesday
  // Ten years with the leap days of 1992, 1996 and 2000: 3650 + 3 days.
  for (int day = 0; day < 3653; ++day) {
    const long today = days_from_civil(t.year, t.month, t.day);
    const LocalTime next = minute_after(t);
    // These checks stop at the first failure, because each day starts from the one before and an
    // error would carry on.
    ASSERT_EQ(days_from_civil(next.year, next.month, next.day), today + 1) << text_of(t);
    ASSERT_EQ(next.weekday, (t.weekday + 1) % 7) << text_of(t);
    ASSERT_EQ(next.hour * 60 + next.minute, 0) << text_of(t);
    t = next;
    t.hour = 23;
    t.minute = 59;
  }
  EXPECT_EQ(text_of(t), "mon jan 01 23:59:00 2001\n");
}

TEST(NextRun, IsTheFirstMinuteABootWouldRunAndTheOneBeforeItWouldNot) {
  // The first last run lies in the week before, so Monday is still unused; the second is on the
  // same Monday as monday_1020, so with "1" that day is spent.
  const DateFields friday{"fri", "31", "may", "17", "02", "1991"};
  const DateFields earlier_today{"mon", "03", "jun", "08", "15", "1991"};
  const LocalTime monday_1020{1991, 6, 3, 10, 20, 0, 1};
  const struct {
    const char* name;
    std::vector<std::string> line;
    LocalTime now;
    DateFields last_run;
    const char* next;
  } cases[] = {
      {"inside the range",
       {"mon", "1", "/n0900-1400"},
       monday_1020,
       friday,
       "mon jun 03 14:00:00 1991\n"},
      {"another day", {"thu", "0", "/none"}, monday_1020, friday, "thu jun 06 00:00:00 1991\n"},
      {"another day, then the range",
       {"tue", "0", "/n0000-0700"},
       monday_1020,
       friday,
       "tue jun 04 00:00:00 1991\n"},
      {"the day used, then the range",
       {"all", "1", "/n0000-0700"},
       monday_1020,
       earlier_today,
       "tue jun 04 00:00:00 1991\n"},
      {"the day used, a range at its start",
       {"all", "1", "/n2359-0700"},
       monday_1020,
       earlier_today,
       "tue jun 04 07:00:00 1991\n"},
      {"across midnight",
       {"all", "0", "/n2200-0700"},
       {1991, 6, 3, 23, 30, 0, 1},
       friday,
       "tue jun 04 07:00:00 1991\n"},
      {"across midnight, after it",
       {"all", "0", "/n2200-0700"},
       {1991, 6, 4, 3, 0, 0, 2},
       friday,
       "tue jun 04 07:00:00 1991\n"},
      {"the day used, a week to wait",
       {"mon", "1", "/none"},
       monday_1020,
       earlier_today,
       "mon jun 10 00:00:00 1991\n"},
      {"the day used at the year's end",
       {"all", "1", "/none"},
       {2026, 12, 31, 7, 30, 0, 4},
       {"thu", "31", "dec", "07", "30", "2026"},
       "fri jan 01 00:00:00 2027\n"},
  };
  for (const auto& c : cases) {
    const JobLine line = line_of(c.line);
    const std::optional<LocalTime> next = next_run(line, c.now, c.last_run);
    // Must stop the test here: the lines below dereference the result.
    ASSERT_TRUE(next.has_value()) << c.name;
    EXPECT_EQ(text_of(*next), c.next) << c.name;
    // The rules themselves agree: that minute runs, none before it does.
    EXPECT_EQ(decide_run(line, snapshot_of(*next), c.last_run).rule, Decision::Rule::run);
    // The walk starts after now and ends when the texts match, so it needs a result later than now
    // with zero seconds. The week's wait is the longest: 9460 minutes from Monday 10:20 to the
    // next midnight that starts a Monday.
    for (LocalTime t = minute_after(c.now); text_of(t) != text_of(*next); t = minute_after(t)) {
      ASSERT_NE(decide_run(line, snapshot_of(t), c.last_run).rule, Decision::Rule::run)
          << c.name << " at " << text_of(t);
    }
  }
}

TEST(NextRun, AVersionQueryNeverRuns) {
  // There is no such minute, so the result is empty and a caller has to test it before use.
  EXPECT_FALSE(next_run(line_of({"mon", "v", "/none"}), {1991, 6, 3, 10, 20, 0, 1}, {}));
}

}  // namespace
}  // namespace weekrun

namespace weekrun {
namespace {

// Eight days are looked at, to the minute: 'tue 1 /n2359-2358' runs only at
// 23:58 and 23:59 of a Tuesday, and a record of tomorrow (a clock set back)
// leaves the Tuesday after it, eight days from Monday 23:58.
TEST(NextRun, LooksEightDaysAheadAndNotAMinuteMore) {
  const JobLine line = line_of({"tue", "1", "/n2359-2358"});
  const DateFields tomorrow{"tue", "04", "jun", "08", "00", "1991"};
  const struct {
    LocalTime now;
    const char* next;  // null: none within eight days
  } cases[] = {
      {{1991, 6, 3, 23, 58, 0, 1}, "tue jun 11 23:58:00 1991\n"},
      {{1991, 6, 3, 23, 59, 30, 1}, "tue jun 11 23:58:00 1991\n"},
      {{1991, 6, 3, 23, 57, 0, 1}, nullptr},
  };
  for (const auto& c : cases) {
    const std::optional<LocalTime> next = next_run(line, c.now, tomorrow);
    if (c.next) {
      ASSERT_TRUE(next) << text_of(c.now);
      EXPECT_EQ(text_of(*next), c.next) << text_of(c.now);
    } else {
      EXPECT_FALSE(next) << text_of(c.now) << " named " << text_of(*next);
    }
  }
}

TEST(NextRun, FallsOnTheLastMinuteOfAnHourAndOnTheLastHourOfADay) {
  const struct {
    std::vector<std::string> line;
    LocalTime now;
    const char* next;
  } cases[] = {
      {{"all", "0", "/n0000-2359"}, {1991, 6, 3, 10, 0, 0, 1}, "mon jun 03 23:59:00 1991\n"},
      {{"all", "0", "/n1000-1059"}, {1991, 6, 3, 10, 30, 0, 1}, "mon jun 03 10:59:00 1991\n"},
      {{"mon", "0", "/n0000-2300"}, {1991, 6, 3, 10, 30, 0, 1}, "mon jun 03 23:00:00 1991\n"},
  };
  for (const auto& c : cases) {
    const std::optional<LocalTime> next = next_run(line_of(c.line), c.now, {});
    ASSERT_TRUE(next) << c.line[2];
    EXPECT_EQ(text_of(*next), c.next) << c.line[2];
  }
}

TEST(MinutesBetween, CountsTheWallClocksMinutesAcrossDaysMonthsAndYears) {
  EXPECT_EQ(minutes_between({1991, 6, 3, 8, 15, 42, 1}, {1991, 6, 3, 8, 16, 0, 1}), 1);
  EXPECT_EQ(minutes_between({1991, 6, 3, 23, 59, 0, 1}, {1991, 6, 4, 0, 0, 0, 2}), 1);
  EXPECT_EQ(minutes_between({1992, 2, 28, 0, 0, 0, 5}, {1992, 3, 1, 0, 0, 0, 0}), 2 * 24 * 60);
  EXPECT_EQ(minutes_between({2026, 12, 31, 12, 0, 0, 4}, {2027, 1, 1, 12, 0, 0, 5}), 24 * 60);
  EXPECT_EQ(minutes_between({2027, 1, 1, 0, 0, 0, 5}, {2026, 12, 31, 0, 0, 0, 4}), -24 * 60);
}

}  // namespace
}  // namespace weekrun
