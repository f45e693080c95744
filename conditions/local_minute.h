#pragma once

#include <string_view>

#include "common/local_time.h"

namespace weekrun {

// Reads a local date and minute as "2027-01-11 08:00" (a T for the blank
// too): false for anything else, a day its month has not included. The
// weekday is the calendar's; the seconds are 0.
bool read_local_minute(std::string_view text, LocalTime* minute);

}  // namespace weekrun
