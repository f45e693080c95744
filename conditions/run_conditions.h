#pragma once

#include "common/verdict.h"
#include "driver/run_parameters.h"
#include "record/boot_record.h"
#include "record/clock_snapshot.h"

namespace weekrun {

// The three conditions in their order: the day, the number parameter, the
// not-time window. The first that stops decides.
Verdict decide_run(const RunParameters& parameters, const ClockSnapshot& snapshot,
                   const BootRecord& record);

}  // namespace weekrun
