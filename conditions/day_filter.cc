#include "conditions/day_filter.h"

namespace weekrun {
namespace {

struct Weekday {
  const char* day;
  const char* name;
};

constexpr Weekday kWeekdays[] = {
    {"mon", "Monday"}, {"tue", "Tuesday"},  {"wed", "Wednesday"}, {"thu", "Thursday"},
    {"fri", "Friday"}, {"sat", "Saturday"}, {"sun", "Sunday"},
};

bool is_every_day(const std::string& day) { return day == "all" || day == "any"; }

}  // namespace

std::string weekday_parameters() {
  std::string days;
  for (const Weekday& weekday : kWeekdays)
    days += (days.empty() ? "" : " ") + std::string(weekday.day);
  return days;
}

std::string_view weekday_name(const std::string& day) {
  for (const Weekday& weekday : kWeekdays) {
    if (day == weekday.day) return weekday.name;
  }
  return {};
}

bool is_day_parameter(const std::string& day) {
  return is_every_day(day) || !weekday_name(day).empty();
}

bool is_due_on(const std::string& day, const std::string& today) {
  return is_every_day(day) || day == today;
}

}  // namespace weekrun
