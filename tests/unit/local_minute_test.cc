#include "conditions/local_minute.h"

#include <gtest/gtest.h>

namespace weekrun {
namespace {

TEST(ReadLocalMinute, TakesADateAndMinuteThatComeInTheCalendarOnly) {
  const struct {
    const char* text;
    bool read;
    LocalTime minute;
  } cases[] = {
      {"2027-01-11 08:00", true, {2027, 1, 11, 8, 0, 0, 1}},
      {"2027-01-11T23:59", true, {2027, 1, 11, 23, 59, 0, 1}},
      {"2024-02-29 00:00", true, {2024, 2, 29, 0, 0, 0, 4}},
      {"1991-06-02 12:30", true, {1991, 6, 2, 12, 30, 0, 0}},
      {"2023-02-29 00:00", false, {}},
      {"2100-02-29 00:00", false, {}},
      {"2027-04-31 08:00", false, {}},
      {"2027-13-01 08:00", false, {}},
      {"2027-00-10 08:00", false, {}},
      {"2027-01-00 08:00", false, {}},
      {"2027-01-11 24:00", false, {}},
      {"2027-01-11 08:60", false, {}},
      {"2027-01-11 8:00", false, {}},
      {"2027-01-11 08:00:00", false, {}},
      {"2027/01/11 08:00", false, {}},
      {"2027-01-11_08:00", false, {}},
      {"2027-0a-11 08:00", false, {}},
      {"", false, {}},
  };
  for (const auto& c : cases) {
    LocalTime t{};
    EXPECT_EQ(read_local_minute(c.text, &t), c.read) << c.text;
    if (!c.read) continue;
    EXPECT_EQ(t.year, c.minute.year) << c.text;
    EXPECT_EQ(t.month, c.minute.month) << c.text;
    EXPECT_EQ(t.day, c.minute.day) << c.text;
    EXPECT_EQ(t.hour, c.minute.hour) << c.text;
    EXPECT_EQ(t.minute, c.minute.minute) << c.text;
    EXPECT_EQ(t.second, 0) << c.text;
    EXPECT_EQ(t.weekday, c.minute.weekday) << c.text;
  }
}

}  // namespace
}  // namespace weekrun
