#pragma once

#include "common/clock_snapshot.h"
#include "common/verdict.h"

namespace weekrun {

// A year before 1991 means the clock was never set.
Verdict check_year(const ClockSnapshot& snapshot);

}  // namespace weekrun
