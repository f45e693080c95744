/*
 * Reads and joins paths as text alone, without asking the file system. The root is found first,
 * and splitting into names or taking the directory then works only on what follows it, so a root
 * is never broken up. Names such as ".." get no special treatment.
 */
#include "common/path_parts.h"

namespace weekrun {
namespace {

bool is_separator(char c, std::string_view separators) {
  return separators.find(c) != std::string_view::npos;
}

}  // namespace

std::string root_of(std::string_view path, std::string_view separators) {
  if (!path.empty() && is_separator(path[0], separators)) return std::string(1, path[0]);
  // More than one separator stands for a system with drive letters. There "C:\dos" has the root
  // "C:\", while "C:dos" counts as relative.
  if (separators.size() > 1 && path.size() >= 3 && path[1] == ':' &&
      is_separator(path[2], separators)) {
    return std::string(path.substr(0, 3));
  }
  return {};
}

std::vector<std::string> names_of(std::string_view path, std::string_view separators) {
  std::vector<std::string> names;
  std::string name;
  for (char c : path.substr(root_of(path, separators).size())) {
    if (!is_separator(c, separators)) {
      name += c;
    } else if (!name.empty()) {
      names.push_back(std::move(name));
      // A moved-from string has no specified content, so it is emptied before the next name.
      name.clear();
    }
  }
  if (!name.empty()) names.push_back(std::move(name));
  return names;
}

std::string directory_of(std::string_view path, std::string_view separators) {
  const std::string root = root_of(path, separators);
  // Stops short of the root: "/a/b" gives "/a", "/a" gives "/", and "a" gives ".".
  for (std::size_t i = path.size(); i > root.size(); --i) {
    if (is_separator(path[i - 1], separators)) return std::string(path.substr(0, i - 1));
  }
  return root.empty() ? "." : root;
}

std::string_view file_name_of(std::string_view path, std::string_view separators) {
  const std::size_t last = path.find_last_of(separators);
  return last == std::string_view::npos ? path : path.substr(last + 1);
}

std::string join_path(const std::string& directory, const std::string& name,
                      std::string_view separators) {
  if (directory.empty() || is_separator(directory.back(), separators)) return directory + name;
  return directory + separators[0] + name;
}

}  // namespace weekrun
