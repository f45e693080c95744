#pragma once

#include <string>

#include "common/date_fields.h"

namespace weekrun {

// What the number parameter asks for.
enum class BootCount {
  every_boot,    // "0"
  first_of_day,  // "1": only the first boot of the calendar day
  once_a_week,   // "w": the first boot on or after the day, once a week
  version,       // "v": the version, and nothing run
};

// Reads "0", "1", "w" or "v"; false for anything else.
bool read_number(const std::string& number, BootCount* count);

// Whether the last counted run was on the calendar day of `today`: its hour
// and minute do not count.
bool ran_on_the_day_of(const DateFields& last_run, const DateFields& today);

}  // namespace weekrun
