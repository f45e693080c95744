#pragma once

#include "platform/platform.h"
#include "platform/system_platform.h"

namespace weekrun {

// One boot's whole run. Gives the exit status: 1 when the run stops,
// otherwise the launched command's status.
int run(Platform& platform, const Invocation& invocation);

}  // namespace weekrun
