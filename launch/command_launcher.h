#pragma once

#include <memory>
#include <string>

#include "common/verdict.h"
#include "platform/platform.h"

namespace weekrun {

// Hands the command line to the command processor, after all that was
// printed; fails, with the reason, when the processor cannot be started.
// `put_back` is the record that a system that cannot come back from the
// start puts back then, before it prints the failure's line.
Verdict launch_command(Platform& platform, const std::string& command_line, const PutBack& put_back,
                       std::unique_ptr<RunningCommand>* command);

}  // namespace weekrun
