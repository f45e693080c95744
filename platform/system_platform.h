#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace weekrun {

// The platform of the system this program was built for.
std::unique_ptr<Platform> make_system_platform();

// The argument vector as UTF-8 texts, element 0 included.
std::vector<std::string> system_arguments(int argc, char** argv);

}  // namespace weekrun
