/*
 * Matches day parameters against the weekday letters by exact comparison, so they must arrive
 * lower-cased. The names and the letters share one index, 0 for Sunday, and must keep the same
 * order.
 */
#include "conditions/day_filter.h"

#include "common/date_fields.h"

namespace weekrun {
namespace {

// From Sunday, as the three letters of each day go.
constexpr const char* kWeekdayNames[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                         "Thursday", "Friday", "Saturday"};

// Weekday 2 starts at offset 6, "tue"; the index must be 0 to 6.
std::string_view letters_of(int weekday) { return {kWeekdayLetters.data() + weekday * 3, 3}; }

bool is_every_day(const std::string& day) { return day == "all" || day == "any"; }

}  // namespace

std::string weekday_parameters() {
  std::string days;
  // i % 7 turns 7 into 0, which puts Sunday last.
  for (int i = 1; i <= 7; ++i) days += (days.empty() ? "" : " ") + std::string(letters_of(i % 7));
  return days;
}

std::string_view weekday_name(const std::string& day) {
  for (int i = 0; i < 7; ++i) {
    if (std::string_view(day) == letters_of(i)) return kWeekdayNames[i];
  }
  // is_day_parameter relies on this empty result to refuse unknown words.
  return {};
}

bool is_day_parameter(const std::string& day) {
  return is_every_day(day) || !weekday_name(day).empty();
}

bool is_due_on(const std::string& day, const std::string& today) {
  return is_every_day(day) || day == today;
}

}  // namespace weekrun
