#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace weekrun {

// DOS and Windows hand a program one command line, which it cuts into
// parameters itself. This cuts it as Windows's own rules do (DOS has none of
// its own), and keeps the text after the third parameter exactly as typed:
// the command processor needs its quotes.
struct CutCommandLine {
  std::vector<std::string> arguments;  // element 0, the program, included
  std::string command_text;            // from the fourth parameter on, unchanged
};

CutCommandLine cut_dos_and_windows_command_line(std::string_view line);

}  // namespace weekrun
