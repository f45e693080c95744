#pragma once

#include "common/clock_snapshot.h"
#include "common/verdict.h"

namespace weekrun {

// A year before this one means the clock was never set.
constexpr int kFirstYear = 1991;

Verdict check_year(const ClockSnapshot& snapshot);

}  // namespace weekrun
