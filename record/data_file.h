#pragma once

#include <string>
#include <string_view>

#include "common/verdict.h"
#include "platform/platform.h"

namespace weekrun {

struct DataFile {
  std::string path;    // beside the program; the name every message gives
  std::string target;  // where the record lies: the path, or the end of its trusted links
};

// The data file lies beside the program: its name's extension becomes DAT,
// or ".DAT" is appended to a name without one.
std::string data_file_path_for(std::string_view own_path);

// The directory part of a path, either separator counting; "." for none.
std::string directory_of(std::string_view path);

// Finds where the record lies. Refuses, with the reason printed, a data file
// that would be the program itself, a link made by someone other than this
// account or the owner of the link's directory, and anything but a regular
// file (or no file at all) at the end.
Verdict locate_data_file(Platform& platform, const std::string& own_path, DataFile& data_file);

}  // namespace weekrun
