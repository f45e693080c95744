/*
 * Checks the functions that judge a line's day: which words count as a day parameter, whether a
 * line is due today, and which weekday names they give.
 */
#include "conditions/day_filter.h"

#include <gtest/gtest.h>

namespace weekrun {
namespace {

TEST(DayFilter, ADayParameterIsAWeekdayAllOrAnyInLowerCase) {
  for (const char* day : {"mon", "tue", "wed", "thu", "fri", "sat", "sun", "all", "any"}) {
    EXPECT_TRUE(is_day_parameter(day)) << day;
  }
  // Compared after lower-casing only, whole.
  for (const char* other : {"xyz", "", "Mon", "mo", "monday", "--check", "-check", "check"}) {
    // "mo" and "monday" show that neither a part of a day nor a longer word passes.
    EXPECT_FALSE(is_day_parameter(other)) << other;
  }
}

TEST(DayFilter, ALineIsDueOnlyOnTheDayItNames) {
  const struct {
    const char* day;
    const char* today;
    bool due;
  } cases[] = {
      {"all", "sun", true},  {"any", "wed", true},  {"tue", "tue", true},
      {"mon", "sun", false}, {"tue", "mon", false}, {"sun", "sat", false},
  };
  // Each case that is not due names the day after today, across the week's end too ("mon" on
  // "sun"), so a slip by one day fails here.
  for (const auto& c : cases) EXPECT_EQ(is_due_on(c.day, c.today), c.due) << c.day << c.today;
}

TEST(DayFilter, NamesEachWeekdayAndNothingElse) {
  const struct {
    const char* day;
    const char* name;
  } cases[] = {
      {"mon", "Monday"}, {"tue", "Tuesday"},  {"wed", "Wednesday"}, {"thu", "Thursday"},
      {"fri", "Friday"}, {"sat", "Saturday"}, {"sun", "Sunday"},    {"all", ""},
      {"any", ""},       {"Mon", ""},
  };
  // "all" and "any" are day parameters but no weekday, so their name is empty.
  for (const auto& c : cases) EXPECT_EQ(weekday_name(c.day), c.name) << c.day;
}

// The help text's list, in a week's order, each a day parameter.
TEST(DayFilter, NamesTheWeekdayParametersInAWeeksOrder) {
  EXPECT_EQ(weekday_parameters(), "mon tue wed thu fri sat sun");
}

}  // namespace
}  // namespace weekrun
