#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace weekrun {

// A Windows program receives one command line and cuts it into parameters
// itself. This cuts it as the system's own rules do, and keeps the text
// after the third parameter exactly as typed: the command processor needs
// its quotes.
struct WindowsCommandLine {
  std::vector<std::string> arguments;  // element 0, the program, included
  std::string command_text;            // from the fourth parameter on, unchanged
};

WindowsCommandLine cut_windows_command_line(std::string_view line);

}  // namespace weekrun
