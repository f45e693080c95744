#pragma once

#include <string>

#include "common/verdict.h"
#include "platform/platform.h"

namespace weekrun {

struct DataFile {
  std::string path;    // beside the program; the name every message gives
  std::string target;  // where the record lies: the path, or the end of its trusted links
};

// Finds where the record lies. Without a link that is the path itself; a
// link is followed only as far as it can be trusted. Refuses, as well,
// anything but a regular file (or no file) at the end, the program's own
// file, and a record that belongs to another user.
Verdict locate_data_file(Platform& platform, const std::string& own_path, DataFile* data_file);

}  // namespace weekrun
