#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace weekrun {

// How the program was started.
struct Invocation {
  std::vector<std::string> arguments;  // the argument vector, element 0 included
  // Where the system hands a program one command line (Windows), its whole
  // text as UTF-8; the parameters are then cut from it by that system's rules.
  std::optional<std::string> command_line;
};

// The platform of the system this program was built for.
std::unique_ptr<Platform> make_system_platform();

Invocation system_invocation(int argc, char** argv);

}  // namespace weekrun
