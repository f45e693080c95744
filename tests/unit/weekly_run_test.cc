/*
 * Tests ran_this_week, which decides whether the last run falls in the week that began at the
 * latest midnight of a named day. A table covers chosen edges and records that hold no date. A
 * sweep over four years then tries each weekday as the week's start, with one run just inside the
 * week and one just outside. Both build their clock readings with snapshot_of.
 */
#include "conditions/weekly_run.h"

#include <string>

#include <gtest/gtest.h>

#include "civil_days.h"
#include "common/clock_snapshot.h"

namespace weekrun {
namespace {

using testing::days_from_civil;

DateFields at(int year, int month, int day, int hour, int minute) {
  // The weekday's letters are the clock's; the rule reads the date.
  return snapshot_of({year, month, day, hour, minute, 0, 0});
}

// With "mon" and now at Sunday 9 June 1991 23:59, the week began on Monday 3 June at 00:00. A run
// at that minute counts; one on 2 June at 23:59 does not. A run dated later than now counts as
// well, while a record that is no date never does.
TEST(RanThisWeek, ARunCountsFromTheLatestOfItsDayAtMidnight) {
  // Date "00" and month "mot" form no date, so this record has to read as no run, although its
  // year is a number.
  const DateFields default_record{"day", "00", "mot", "00", "00", "1991"};
  const struct {
    const char* name;
    const char* day;
    DateFields now, last_run;
    bool ran;
  } cases[] = {
      {"last week's Sunday, now the week's first minute", "mon", at(1991, 6, 3, 0, 0),
       at(1991, 6, 2, 23, 59), false},
      {"the week's first minute, now its last", "mon", at(1991, 6, 9, 23, 59), at(1991, 6, 3, 0, 0),
       true},
      {"last week's Sunday, now this week's Sunday", "mon", at(1991, 6, 9, 23, 59),
       at(1991, 6, 2, 23, 59), false},
      {"this Monday before the range", "mon", at(1991, 6, 3, 15, 0), at(1991, 6, 3, 8, 15), true},
      {"this Monday after the range", "mon", at(1991, 6, 4, 8, 0), at(1991, 6, 3, 14, 30), true},
      {"a week ago to the minute", "mon", at(1991, 6, 10, 8, 15), at(1991, 6, 3, 8, 15), false},
      {"across the year's end", "mon", at(2027, 1, 1, 9, 0), at(2026, 12, 28, 7, 0), true},
      {"the Sunday before the year's end", "mon", at(2027, 1, 1, 9, 0), at(2026, 12, 27, 7, 0),
       false},
      {"a leap day in the week", "mon", at(2024, 3, 1, 9, 0), at(2024, 2, 29, 7, 0), true},
      {"a week that holds a leap day", "wed", at(2024, 3, 5, 9, 0), at(2024, 2, 28, 0, 0), true},
      {"the day before that week", "wed", at(2024, 3, 5, 9, 0), at(2024, 2, 27, 23, 59), false},
      {"later than now: a clock set back", "mon", at(1991, 6, 3, 8, 0), at(1991, 6, 12, 9, 0),
       true},
      {"years later than now", "fri", at(1991, 6, 3, 8, 0), at(2091, 1, 5, 9, 0), true},
      {"all: the week starts on Monday", "all", at(1991, 6, 9, 12, 0), at(1991, 6, 3, 0, 0), true},
      {"any: Sunday is the week's last day", "any", at(1991, 6, 10, 0, 0), at(1991, 6, 9, 23, 0),
       false},
      {"no record yet", "mon", at(1991, 6, 5, 8, 0), default_record, false},
      {"an empty record", "mon", at(1991, 6, 5, 8, 0), DateFields{}, false},
      {"a date with a stray character", "mon", at(1991, 6, 5, 8, 0),
       DateFields{"mon", "0x", "jun", "08", "15", "1991"}, false},
      {"a month that is no month", "mon", at(1991, 6, 5, 8, 0),
       DateFields{"mon", "03", "jux", "08", "15", "1991"}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(ran_this_week(c.day, c.now, c.last_run), c.ran) << c.name;
}

TEST(RanThisWeek, TheWeekStartsOnTheDayItNamesOnEveryDayOfFourYears) {
  const char* const days[] = {"sun", "mon", "tue", "wed", "thu", "fri", "sat"};
  // Every date from 1 Dec 2023 through 2027, the days before each found by
  // stepping a LocalTime back.
  std::vector<LocalTime> dates;
  for (int year = 2023; year <= 2027; ++year) {
    for (int month = year == 2023 ? 12 : 1; month <= 12; ++month) {
      for (int day = 1; day <= 31; ++day) {
        const LocalTime t{year, month, day, 12, 0, 0, 0};
        const long n = days_from_civil(year, month, day);
        // The inner loop tries 31 days in each month and leaves at the first number that reaches
        // the next month. For 30 February 2024 it relies on days_from_civil counting on past the
        // month's end.
        const long first_of_next =
            month == 12 ? days_from_civil(year + 1, 1, 1) : days_from_civil(year, month + 1, 1);
        if (n >= first_of_next) break;
        dates.push_back(t);
        // Weekday 0 is Sunday, matching the days array. For 1 December 2023, n is 19692, and 19696
        // % 7 gives 5, a Friday.
        dates.back().weekday = static_cast<int>((n + 4) % 7);  // 1970-01-01 was a Thursday
      }
    }
  }
  // Stepping back to the named weekday takes up to six entries, and the day before it one more.
  // Starting below 7 could wrap the unsigned index.
  for (std::size_t i = 7; i < dates.size(); ++i) {
    for (int d = 0; d < 7; ++d) {
      std::size_t start = i;
      while (dates[start].weekday != d) --start;
      const DateFields now = snapshot_of(dates[i]);
      // Midnight on the first day is the earliest run that counts, and 23:59 the day before is the
      // latest that does not, as the records hold no seconds.
      const LocalTime first = dates[start], before = dates[start - 1];
      // ASSERT ends the test at the first mismatch, which spares a flood of messages from over ten
      // thousand pairs of date and weekday.
      ASSERT_TRUE(ran_this_week(
          days[d], now, snapshot_of({first.year, first.month, first.day, 0, 0, 0, first.weekday})))
          << days[d] << " " << now.day_name << " " << now.month << " " << now.date << " "
          << now.year;
      ASSERT_FALSE(ran_this_week(
          days[d], now,
          snapshot_of({before.year, before.month, before.day, 23, 59, 0, before.weekday})))
          << days[d] << " " << now.day_name << " " << now.month << " " << now.date << " "
          << now.year;
    }
  }
}

}  // namespace
}  // namespace weekrun
