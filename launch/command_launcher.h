#pragma once

#include <memory>
#include <string>

#include "common/verdict.h"
#include "platform/platform.h"

namespace weekrun {

// Hands the command line to the command processor, after all that was
// printed; fails, with the reason, when the processor cannot be started.
// `give_back` (its file and content) is what a system that cannot come back
// from the start puts back then; the failure line and status are added here.
Verdict launch_command(Platform& platform, const std::string& command_line, GiveBack give_back,
                       std::unique_ptr<RunningCommand>* command);

}  // namespace weekrun
