#pragma once

#include <string>

#include "common/date_fields.h"
#include "common/local_time.h"

namespace weekrun {

// The local date and time, read once per run, as lower-case text fields:
// day_name and month of 3 characters, date, hour and minute of 2,
// zero-padded, and the year of at least 4.
struct ClockSnapshot : DateFields {
  std::string time_line;  // 'mon jun 03 08:15:42 1991' and a line end
};

// Whether every field of a broken-down time lies in its range.
bool is_in_range(const LocalTime& now);

// Builds the snapshot from a broken-down time whose fields are in range.
ClockSnapshot snapshot_of(const LocalTime& now);

}  // namespace weekrun
