#pragma once

#include <string>

#include "common/clock_snapshot.h"
#include "common/run_parameters.h"
#include "common/verdict.h"

namespace weekrun {

// Times in hhmm form: hour * 100 + minute.
struct NotTimeWindow {
  long start = 0;  // from the minute after it the command does not run
  long end = 0;    // from it on the command runs again
  long now = 0;
};

// Whether a one-character text is a decimal digit.
bool is_digit_text(const std::string& text);

// Goes on (launch) unless the switch is malformed or the time lies strictly
// inside the range, which may run across midnight. The switch is
// "/nHHMM-HHMM": a prefix, two four-digit times and a dash between them.
Verdict check_not_time(const RunParameters& parameters, const ClockSnapshot& snapshot);

}  // namespace weekrun
