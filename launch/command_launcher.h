#pragma once

#include <string>

#include "platform/platform.h"

namespace weekrun {

// Runs the command line through the command processor; its status, or -1
// when the processor cannot be started.
int launch_command(Platform& platform, const std::string& command_line);

}  // namespace weekrun
