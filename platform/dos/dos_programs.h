#pragma once

#include <string_view>

namespace weekrun {

// Whether DOS's EXEC can take the file at `path` as a program: a name that
// ends in .COM or .EXE. DOS loads any other file as a .COM and runs its
// bytes (a text file in COMSPEC hung the boot).
bool is_dos_program_name(std::string_view path);

// The longest command tail DOS hands a program, its CR left out.
constexpr unsigned kLongestDosTail = 126;

// Whether the command tail in a program segment prefix (its 128 bytes from
// 80h: a length, the text, a CR) is whole: at most DOS's 126 characters,
// and the CR where the length says. Other loaders and shells hand longer
// tails, whose end DOS has cut.
bool is_whole_dos_tail(const unsigned char* tail);

}  // namespace weekrun
