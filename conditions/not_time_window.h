#pragma once

#include <optional>
#include <string>

#include "common/run_parameters.h"
#include "conditions/line_fault.h"

namespace weekrun {

// The hours a line must not run in, as hhmm times (hour * 100 + minute),
// both ends open. A start later than the end names a range across midnight:
// 2200-0700 holds from 22:01 through 06:59.
struct NotTimeRange {
  long start = 0;  // from the minute after it the command does not run
  long end = 0;    // from it on the command runs again
};

// Whether a one-character text is a decimal digit.
bool is_digit_text(const std::string& text);

// Reads "/none" (no range) or "/nHHMM-HHMM": a prefix, two four-digit times
// and a dash between them. A fault is one of the switch's own.
LineFault read_not_time(const RunParameters& parameters, std::optional<NotTimeRange>* range);

// Whether `now` (hhmm) lies strictly inside the range.
bool restricts(const NotTimeRange& range, long now);

}  // namespace weekrun
