#pragma once

#include "platform/platform.h"
#include "platform/system_platform.h"

namespace weekrun {

// Before the parameters: print only why the run stops, on one line, and
// nothing else (for service managers and logs).
constexpr char kQuietOption[] = "--quiet";

// One boot's whole run. Gives the exit status: the launched command's
// status, 1 when the run stops as the rules say, 255 when WEEKRUN could not
// do its own work.
int run(Platform& platform, const Invocation& invocation);

}  // namespace weekrun
