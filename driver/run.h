#pragma once

#include <string>
#include <vector>

#include "platform/platform.h"

namespace weekrun {

// One boot's whole run. `arguments` is the argument vector, element 0
// included. Gives the exit status: 1 when the run stops, otherwise the
// launched command's status.
int run(Platform& platform, const std::vector<std::string>& arguments);

}  // namespace weekrun
