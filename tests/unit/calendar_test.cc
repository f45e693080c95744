/*
 * Checks leap years, month lengths, and the day count with the weekday taken from it, against
 * dates whose answers are known. Monday counts as weekday 1 and Friday as 5.
 */
#include "common/calendar.h"

#include <gtest/gtest.h>

namespace weekrun {
namespace {

TEST(Calendar, LeapYearsAndTheLengthOfFebruary) {
  const struct {
    long year;
    bool leap;
  } cases[] = {{1991, false}, {1992, true}, {1900, false}, {2000, true},
               {2100, false}, {2024, true}, {2027, false}, {2400, true}};
  for (const auto& c : cases) {
    EXPECT_EQ(is_leap_year(c.year), c.leap) << c.year;
    EXPECT_EQ(days_in_month(2, c.year), c.leap ? 29 : 28) << c.year;
  }
  EXPECT_EQ(days_in_month(12, 1991), 31);
  EXPECT_EQ(days_in_month(4, 1991), 30);
}

// Known weekdays, and the days between dates a calendar shows.
TEST(Calendar, DayCountsAndWeekdaysAgreeWithTheCalendar) {
  const struct {
    long year;
    int month, day, weekday;
  } cases[] = {
      {1970, 1, 1, 4}, {1991, 6, 3, 1}, {2000, 2, 29, 2},  {2000, 3, 1, 3},
      {2027, 1, 4, 1}, {2100, 3, 1, 1}, {2024, 12, 31, 2}, {9999, 12, 31, 5},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(weekday_of(day_count(c.year, c.month, c.day)), c.weekday)
        << c.year << "-" << c.month << "-" << c.day;
  }
  // The span holds 29 February, so 1 March is two days on; 2023 and 2100 have no such day, and the
  // whole of 2000 measures 366.
  EXPECT_EQ(day_count(2024, 3, 1) - day_count(2024, 2, 28), 2);
  EXPECT_EQ(day_count(2023, 3, 1) - day_count(2023, 2, 28), 1);
  EXPECT_EQ(day_count(2100, 3, 1) - day_count(2100, 2, 28), 1);
  EXPECT_EQ(day_count(2027, 1, 1) - day_count(2026, 12, 31), 1);
  EXPECT_EQ(day_count(2001, 1, 1) - day_count(2000, 1, 1), 366);
  EXPECT_EQ(day_count(2101, 1, 1) - day_count(2100, 1, 1), 365);
}

}  // namespace
}  // namespace weekrun
