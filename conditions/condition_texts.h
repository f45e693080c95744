#pragma once

#include "common/verdict.h"
#include "conditions/run_conditions.h"

namespace weekrun {

// What a boot prints and how it ends, for a decision and for a wrong line:
// every text of the conditions, in one place.
Verdict verdict_of(const Decision& decision);
// A wrong line can never run its command: a failure, and nothing written.
Verdict verdict_of(LineFault fault);

}  // namespace weekrun
