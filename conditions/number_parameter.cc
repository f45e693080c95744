/*
 * Turns the number parameter's one character into a BootCount and compares two dates field by
 * field as text; a text it does not know leaves the count as it was.
 */
#include "conditions/number_parameter.h"

namespace weekrun {

bool read_number(const std::string& number, BootCount* count) {
  if (number == "0") {
    *count = BootCount::every_boot;
  } else if (number == "1") {
    *count = BootCount::first_of_day;
  } else if (number == "w") {
    *count = BootCount::once_a_week;
  } else if (number == "v") {
    *count = BootCount::version;
  } else {
    return false;
  }
  return true;
}

bool ran_on_the_day_of(const DateFields& last_run, const DateFields& today) {
  return last_run.date == today.date && last_run.day_name == today.day_name &&
         last_run.month == today.month && last_run.year == today.year;
}

}  // namespace weekrun
