#pragma once

#include <optional>
#include <string>

namespace weekrun {

// The program `sh -c` would start for a command line: its first word, where
// that is a plain name or path (no quotes, expansions, redirections or
// assignments) and neither a builtin nor a keyword of the shell's; none
// where the shell runs the line itself, or the line is empty.
std::optional<std::string> program_of(const std::string& command_line);

// The same for cmd.exe: its first word where that is a plain name or path
// (drive letters and backslashes included, or one quoted path), and none
// of cmd's own commands; none where cmd runs the line itself.
std::optional<std::string> cmd_program_of(const std::string& command_line);

}  // namespace weekrun
