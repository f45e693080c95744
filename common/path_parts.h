#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace weekrun {

// How a path is read, given the characters that separate its names: a root
// ("/", or "C:\" where "\" separates), then names.

// The root a path starts from, or empty for a relative path.
std::string root_of(std::string_view path, std::string_view separators);

// The names of a path after its root, empty names left out.
std::vector<std::string> names_of(std::string_view path, std::string_view separators);

// The directory part of a path; "." for none.
std::string directory_of(std::string_view path, std::string_view separators);

// The last name of a path, after its directories.
std::string_view file_name_of(std::string_view path, std::string_view separators);

// A name inside a directory; the name alone where there is none.
std::string join_path(const std::string& directory, const std::string& name,
                      std::string_view separators);

}  // namespace weekrun
