#pragma once

#include <string>

#include "common/verdict.h"
#include "platform/platform.h"

namespace weekrun {

// The local date and time, read once per run, as lower-case text fields.
struct ClockSnapshot {
  std::string time_line;  // 'mon jun 03 08:15:42 1991' and a line end
  std::string day_name;   // 3 characters
  std::string date;       // 2, zero-padded
  std::string month;      // 3
  std::string hour;       // 2
  std::string minute;     // 2
  std::string year;       // 4
};

// Builds the snapshot from a broken-down time whose fields are in range.
ClockSnapshot snapshot_of(const LocalTime& now);

// Reads the clock; a clock that cannot be read is a failure.
Verdict take_clock_snapshot(Platform& platform, ClockSnapshot& snapshot);

// A year before 1991 means the clock was never set.
Verdict check_year(const ClockSnapshot& snapshot);

}  // namespace weekrun
