#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "common/verdict.h"
#include "platform/platform.h"

namespace weekrun {

// Hands the command line to the command processor, after all that was
// printed; fails, with the reason, when the processor cannot be started.
// `put_back` is the record that a system that cannot come back from the
// start puts back then, before it prints the failure's line.
Verdict launch_command(Platform& platform, const std::string& command_line, const PutBack& put_back,
                       std::unique_ptr<RunningCommand>* command);

// What a boot says where the processor cannot be started, and why: the one
// text for a start that failed and for --check, which asks beforehand.
Verdict start_failure(std::string_view processor, const Status& why);

}  // namespace weekrun
