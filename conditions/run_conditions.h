#pragma once

#include "common/clock_snapshot.h"
#include "common/date_fields.h"
#include "common/run_parameters.h"
#include "common/verdict.h"

namespace weekrun {

// The three conditions in their order: the day, the number parameter, the
// not-time window. The first that stops decides.
Verdict decide_run(const RunParameters& parameters, const ClockSnapshot& snapshot,
                   const DateFields& last_run);

}  // namespace weekrun
