#pragma once

#include <optional>
#include <string>

#include "common/run_parameters.h"

namespace weekrun {

// The hours a line must not run in, as hhmm times (hour * 100 + minute),
// both ends open. A start later than the end names a range across midnight:
// 2200-0700 holds from 22:01 through 06:59.
struct NotTimeRange {
  long start = 0;  // from the minute after it the command does not run
  long end = 0;    // from it on the command runs again
};

// What is wrong with a not-time switch, each with a text of its own.
enum class SwitchFault {
  none,
  malformed,     // not "/none" nor "/n", four characters, a dash and four more
  not_digits,    // a character of the times is no digit
  out_of_range,  // an hour past 23 or a minute past 59
};

// Whether a one-character text is a decimal digit.
bool is_digit_text(const std::string& text);

// Reads "/none" (no range) or "/nHHMM-HHMM": a prefix, two four-digit times
// and a dash between them.
SwitchFault read_not_time(const RunParameters& parameters, std::optional<NotTimeRange>& range);

// Whether `now` (hhmm) lies strictly inside the range.
bool restricts(const NotTimeRange& range, long now);

}  // namespace weekrun
