/*
 * Checks how snapshot_of turns the numbers of a LocalTime into lower-case names and zero-padded
 * text, and which readings is_in_range accepts. The two belong together: weekday and month pick
 * names from lists, so a reading has to pass the range check before a snapshot is made from it.
 */
#include "common/clock_snapshot.h"

#include <gtest/gtest.h>

namespace weekrun {
namespace {

TEST(ClockSnapshot, BuildsTheTimeLineAndFields) {
  const struct {
    // Filled in the order year, month, day, hour, minute, second, weekday, with weekdays counted
    // from Sunday as 0: {1991, 6, 3, 8, 15, 42, 1} is Monday 3 June, 08:15:42.
    LocalTime time;
    const char* line;
    const char* day_name;
    const char* date;
    const char* month;
    const char* hour;
    const char* minute;
    const char* year;
  } cases[] = {
      {{1991, 6, 3, 8, 15, 42, 1},
       "mon jun 03 08:15:42 1991\n",
       "mon",
       "03",
       "jun",
       "08",
       "15",
       "1991"},
      {{1991, 6, 18, 7, 30, 5, 2},
       "tue jun 18 07:30:05 1991\n",
       "tue",
       "18",
       "jun",
       "07",
       "30",
       "1991"},
      {{1991, 1, 1, 0, 0, 0, 2},
       "tue jan 01 00:00:00 1991\n",
       "tue",
       "01",
       "jan",
       "00",
       "00",
       "1991"},
      {{2026, 12, 5, 23, 59, 59, 6},
       "sat dec 05 23:59:59 2026\n",
       "sat",
       "05",
       "dec",
       "23",
       "59",
       "2026"},
      {{2027, 2, 28, 12, 1, 9, 0},
       "sun feb 28 12:01:09 2027\n",
       "sun",
       "28",
       "feb",
       "12",
       "01",
       "2027"},
  };
  for (const auto& c : cases) {
    const ClockSnapshot s = snapshot_of(c.time);
    EXPECT_EQ(s.time_line, c.line);
    EXPECT_EQ(s.day_name, c.day_name);
    EXPECT_EQ(s.date, c.date);
    EXPECT_EQ(s.month, c.month);
    EXPECT_EQ(s.hour, c.hour);
    EXPECT_EQ(s.minute, c.minute);
    EXPECT_EQ(s.year, c.year);
  }
}

TEST(ClockSnapshot, NamesEveryWeekdayAndMonth) {
  const char* weekdays[] = {"sun", "mon", "tue", "wed", "thu", "fri", "sat"};
  const char* months[] = {"jan", "feb", "mar", "apr", "may", "jun",
                          "jul", "aug", "sep", "oct", "nov", "dec"};
  // The date stays the same while the weekday changes, so the name has to come from the weekday
  // field and not be worked out from the date.
  for (int d = 0; d < 7; ++d)
    EXPECT_EQ(snapshot_of({2000, 1, 1, 0, 0, 0, d}).day_name, weekdays[d]);
  // Months count from 1 and the list from 0, so month 12 is compared with months[11].
  for (int m = 1; m <= 12; ++m)
    EXPECT_EQ(snapshot_of({2000, m, 1, 0, 0, 0, 0}).month, months[m - 1]);
}

// A clock field one past either end would index past the names, or print a
// time line no record could hold.
TEST(ClockSnapshot, OnlyAClockWithEveryFieldInItsRangeIsTaken) {
  // Second 60 is the leap second a clock may report, so 61 is the first one refused.
  const LocalTime good{2026, 12, 26, 23, 59, 60, 6};
  EXPECT_TRUE(is_in_range(good));
  EXPECT_TRUE(is_in_range({0, 1, 1, 0, 0, 0, 0}));  // every lowest value
  const struct {
    const char* name;
    int LocalTime::*field;
    int value;
  } cases[] = {
      {"weekday -1", &LocalTime::weekday, -1}, {"weekday 7", &LocalTime::weekday, 7},
      {"month 0", &LocalTime::month, 0},       {"month 13", &LocalTime::month, 13},
      {"day 0", &LocalTime::day, 0},           {"day 32", &LocalTime::day, 32},
      {"hour -1", &LocalTime::hour, -1},       {"hour 24", &LocalTime::hour, 24},
      {"minute -1", &LocalTime::minute, -1},   {"minute 60", &LocalTime::minute, 60},
      {"second -1", &LocalTime::second, -1},   {"second 61", &LocalTime::second, 61},
      {"year -1", &LocalTime::year, -1},
  };
  for (const auto& c : cases) {
    // Starts again from the good reading, so the one changed field alone can cause the refusal.
    LocalTime t = good;
    t.*c.field = c.value;
    EXPECT_FALSE(is_in_range(t)) << c.name;
  }
}

}  // namespace
}  // namespace weekrun
