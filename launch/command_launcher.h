#pragma once

#include <string>

#include "common/verdict.h"
#include "platform/platform.h"

namespace weekrun {

// The exit status of a run whose command processor could not be started.
constexpr int kCannotStart = 255;

// Hands the command line to the command processor; stops, with the reason
// printed, when the processor cannot be started.
Verdict start_command(Platform& platform, const std::string& command_line);

}  // namespace weekrun
