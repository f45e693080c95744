#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace weekrun {

// How the program was started, as its system hands it over.
struct Invocation {
  std::vector<std::string> arguments;  // the parameters, element 0 (the program) included
  // Where the system hands a program its command line as one text (Windows,
  // DOS): that text from the fourth parameter on, exactly as typed.
  std::optional<std::string> typed_command;
};

// The platform of the system this program was built for.
std::unique_ptr<Platform> make_system_platform();

Invocation system_invocation(int argc, char** argv);

}  // namespace weekrun
