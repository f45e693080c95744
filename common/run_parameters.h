#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace weekrun {

// A line needs the day, the number and the not-time switch; the command
// may be left out.
constexpr std::size_t kParametersNeeded = 3;

// The user's parameters, cut and lower-cased; nothing is judged here.
struct RunParameters {
  std::string day;                  // 3 characters at most
  std::string number;               // 1
  std::string not_time;             // 11; the not-time check reads its layout
  std::size_t not_time_length = 0;  // of the whole parameter, not of the cut
  std::string command_line;         // parameter 4 onward, with its case
};

// The user's parameters are `words` from `first` on (element 0 of the
// argument vector, and an option before them, left out). The command line is
// `typed_command` where the system gives the text as typed, otherwise
// parameters 4 onward joined by single spaces.
RunParameters build_run_parameters(const std::vector<std::string>& words,
                                   const std::optional<std::string>& typed_command = {},
                                   std::size_t first = 0);

// Takes `words` words (and the blanks and tabs after each) off the start
// of the text as typed, for a line whose first words are switches before
// the parameters (--check, --quiet, --at and its time): the system cut it
// counting them as parameters.
void skip_words(std::optional<std::string>* typed, int words);

}  // namespace weekrun
