#pragma once

#include <optional>
#include <string>

namespace weekrun {

// The program `sh -c` would start for a command line: its first word, where
// that is a plain name or path (no quotes, expansions, redirections or
// assignments) and neither a builtin nor a keyword of the shell's; none
// where the shell runs the line itself, or the line is empty.
std::optional<std::string> program_of(const std::string& command_line);

}  // namespace weekrun
