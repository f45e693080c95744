#pragma once

#include <string_view>

namespace weekrun {

// Whether DOS's EXEC can take the file at `path` as a program: a name that
// ends in .COM or .EXE. DOS loads any other file as a .COM and runs its
// bytes (a text file in COMSPEC hung the boot).
bool is_dos_program_name(std::string_view path);

}  // namespace weekrun
