/*
 * Finds the day on which the line's current week began and counts a last run on or after that day
 * as this week's.
 */
#include "conditions/weekly_run.h"

#include "common/calendar.h"
#include "conditions/day_filter.h"
#include "conditions/recorded_run.h"

namespace weekrun {
namespace {

int weekday_letters_index(const std::string& day) {
  for (int i = 0; i < 7; ++i) {
    if (std::string_view(kWeekdayLetters.data() + i * 3, 3) == day) return i;
  }
  return 1;  // Monday, for "all" and "any"
}

}  // namespace

std::string_view week_start_of(const std::string& day) {
  const std::string_view name = weekday_name(day);
  return name.empty() ? "Monday" : name;
}

bool ran_this_week(const std::string& day, const DateFields& now, const DateFields& last_run) {
  if (!is_a_date(last_run)) return false;
  const long today = day_count_of(now);
  // The added 7 keeps the remainder from going negative: a Friday line on a Tuesday gives (2 - 5 +
  // 7) % 7 = 4 days back.
  const long week_start = today - (weekday_of(today) - weekday_letters_index(day) + 7) % 7;
  return day_count_of(last_run) >= week_start;
}

}  // namespace weekrun
