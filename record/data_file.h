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
std::string data_file_path_for(std::string_view own_path, std::string_view separators);

// The directory part of a path; "." for none.
std::string directory_of(std::string_view path, std::string_view separators);

// The last name of a path, after its directories.
std::string_view file_name_of(std::string_view path, std::string_view separators);

// Whether a file of this owner may be trusted: root's or this account's.
bool is_trusted_owner(const Platform& platform, std::uint64_t owner);

// Finds where the record lies. Without a link that is the path itself. A
// link is followed only along a path that nobody but root and this account
// can change: every link of the chain theirs, and every directory it passes
// through theirs and writable by nobody else (a sticky directory may be,
// where the entry in it is theirs). Refuses, as well, anything but a
// regular file (or no file) at the end, and the program's own file.
Verdict locate_data_file(Platform& platform, const std::string& own_path, DataFile& data_file);

}  // namespace weekrun
