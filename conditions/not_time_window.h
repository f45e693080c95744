#pragma once

#include <string>

#include "common/verdict.h"
#include "driver/run_parameters.h"
#include "platform/platform.h"
#include "record/boot_record.h"
#include "record/clock_snapshot.h"
#include "record/data_file.h"

namespace weekrun {

// Times in hhmm form: hour * 100 + minute.
struct NotTimeWindow {
  long start = 0;  // from the minute after it the command does not run
  long end = 0;    // from it on the command runs again
  long now = 0;
};

// Whether a one-character text is a decimal digit; prints the digit text
// when it is not.
bool is_digit_text(const std::string& text, Console& console);

// Goes on (launch) unless the switch is malformed or the time lies strictly
// inside the range, which may run across midnight. A run inside the range
// puts the loaded record back so that it does not use up the day's first boot.
Verdict check_not_time(const RunParameters& parameters, const ClockSnapshot& snapshot,
                       const BootRecord& record, const DataFile& data_file,
                       Platform& platform);

}  // namespace weekrun
