#pragma once

#include <memory>
#include <string>

#include "common/verdict.h"
#include "platform/platform.h"

namespace weekrun {

// Hands the command line to the command processor, after all that was
// printed; fails, with the reason, when the processor cannot be started.
Verdict launch_command(Platform& platform, const std::string& command_line,
                       std::unique_ptr<RunningCommand>& command);

}  // namespace weekrun
