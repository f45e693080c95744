#pragma once

#include <string>

#include "platform/platform.h"

namespace weekrun {

// The program's own path, from which its data file's name is made: the name
// it was typed by, made absolute, where that reaches the running program
// (where the program was replaced as it started, the file now at its name),
// so that a link under another name keeps a data file of its own; else the
// system's record of it; empty where the system has none.
std::string own_path_of(const ProgramFacts& facts);

}  // namespace weekrun
