#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace weekrun {

// The user's parameters, cut and lower-cased; nothing is judged here.
struct RunParameters {
  std::string day;                  // 3 characters at most
  std::string number;               // 1
  std::string not_time;             // 11
  std::size_t not_time_length = 0;  // of the whole parameter, not of the cut
  std::string switch_prefix;        // not_time characters 1-2
  std::string start_hour;           // 3-4
  std::string start_minute;         // 5-6
  std::string dash;                 // 7
  std::string end_hour;             // 8-9
  std::string end_minute;           // 10-11
  std::string command_line;         // parameter 4 onward, with its case
};

// `parameters` excludes element 0 of the argument vector. The command line
// is `typed_command` where the system gives the text as typed, otherwise
// parameters 4 onward joined by single spaces.
RunParameters build_run_parameters(const std::vector<std::string>& parameters,
                                   const std::optional<std::string>& typed_command = {});

}  // namespace weekrun
