#include "record/data_file.h"

#include "common/halt_text.h"
#include "common/text.h"

namespace weekrun {
namespace {

// As many as the kernel follows in one path.
constexpr int kMostLinks = 40;

bool is_separator(char c) { return c == '/' || c == '\\'; }

Verdict refuse(Platform& platform, const DataFile& data_file, const std::string& detail) {
  platform.print(halt_text("use the data file " + data_file.path, detail));
  return Verdict::stop;
}

// Where a link points, from the directory that holds it.
std::string follow(const std::string& link, const std::string& target) {
  if (!target.empty() && target[0] == '/') return target;
  return directory_of(link) + '/' + target;
}

}  // namespace

std::string data_file_path_for(std::string_view own_path) {
  // Both separators count, so that 'C:\UTIL\WEEKRUN.EXE' works everywhere.
  std::size_t end = own_path.size();
  for (std::size_t i = own_path.size(); i > 0; --i) {
    const char c = own_path[i - 1];
    if (is_separator(c)) break;
    if (c == '.' && i > 1 && !is_separator(own_path[i - 2])) {
      end = i - 1;
      break;
    }
  }
  std::string path(own_path.substr(0, end));
  path += ".DAT";
  return path;
}

std::string directory_of(std::string_view path) {
  for (std::size_t i = path.size(); i > 0; --i) {
    if (!is_separator(path[i - 1])) continue;
    return i == 1 ? std::string(path.substr(0, 1)) : std::string(path.substr(0, i - 1));
  }
  return ".";
}

Verdict locate_data_file(Platform& platform, const std::string& own_path, DataFile& data_file) {
  const bool itself = platform.names_ignore_case()
                          ? lower_case(own_path) == lower_case(data_file.path)
                          : own_path == data_file.path;
  if (itself) return refuse(platform, data_file, "it would be the program itself");

  std::string current = data_file.path;
  for (int links = 0; links <= kMostLinks; ++links) {
    FileInfo info;
    const Status looked = platform.inspect(current, info);
    if (!looked.is_ok()) {
      platform.print(halt_text("read the data file " + data_file.path, looked));
      return Verdict::stop;
    }
    const std::string named = current == data_file.path ? std::string() : current + ": ";
    switch (info.kind) {
      case FileInfo::Kind::missing:
      case FileInfo::Kind::regular:
        data_file.target = current;
        return Verdict::go_on;
      case FileInfo::Kind::directory:
      case FileInfo::Kind::other:
        return refuse(platform, data_file, named + "not a regular file");
      case FileInfo::Kind::link:
        // The kernel's rule for links in shared directories: only a link of
        // our own, or of whoever owns the directory anyway, is followed.
        if (info.owner != platform.user() && info.owner != info.directory_owner) {
          return refuse(platform, data_file,
                        current + ": a symbolic link that belongs to another user");
        }
        current = follow(current, info.link_target);
        break;
    }
  }
  return refuse(platform, data_file, "too many levels of symbolic links");
}

}  // namespace weekrun
