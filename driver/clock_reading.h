#pragma once

#include "common/clock_snapshot.h"
#include "common/verdict.h"
#include "platform/platform.h"

namespace weekrun {

// Reads the clock once; a clock that cannot be read, or that gives a date
// out of range, is a failure.
Verdict read_local_time(Platform& platform, LocalTime* now);

}  // namespace weekrun
