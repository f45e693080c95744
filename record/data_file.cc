#include "record/data_file.h"

#include <vector>

#include "common/halt_text.h"
#include "common/text.h"

namespace weekrun {
namespace {

// As many as the kernel follows in one path.
constexpr int kMostLinks = 40;

bool is_separator(char c, std::string_view separators) {
  return separators.find(c) != std::string_view::npos;
}

Verdict refuse(const DataFile& data_file, const std::string& detail) {
  return Verdict::failed(halt_text("use the data file " + data_file.path, detail));
}

Verdict unreadable(const DataFile& data_file, const Status& looked) {
  return Verdict::failed(halt_text("read the data file " + data_file.path, looked));
}

// The root a path starts from ("/", "C:\"), or empty for a relative path.
std::string root_of(std::string_view path, std::string_view separators) {
  if (!path.empty() && is_separator(path[0], separators)) return std::string(1, path[0]);
  if (separators.size() > 1 && path.size() >= 3 && path[1] == ':' &&
      is_separator(path[2], separators)) {
    return std::string(path.substr(0, 3));
  }
  return {};
}

// The names of a path after its root.
std::vector<std::string> names_of(std::string_view path, std::string_view separators) {
  std::vector<std::string> names;
  std::string name;
  for (char c : path.substr(root_of(path, separators).size())) {
    if (!is_separator(c, separators)) {
      name += c;
    } else if (!name.empty()) {
      names.push_back(std::move(name));
      name.clear();
    }
  }
  if (!name.empty()) names.push_back(std::move(name));
  return names;
}

class LinkWalk {
  // The names still to walk, the next one last.
  using Pending = std::vector<std::string>;

 public:
  LinkWalk(Platform& platform, const DataFile& data_file)
      : platform_(platform), separators_(platform.separators()), data_file_(data_file) {}

  // Follows the link at `link`, whose content is `target`, to the end.
  Verdict follow(const std::string& link, const std::string& target, std::string& end) {
    Pending pending;
    std::string through = link;  // the link that brought the walk here, for messages
    if (Verdict v = enter(link, target, pending); !v.goes_on()) return v;
    int links = 1;
    while (!pending.empty()) {
      const std::string name = std::move(pending.back());
      pending.pop_back();
      if (name == ".") continue;
      if (name == "..") {
        if (Verdict v = move_to(directory_of(directory_, separators_)); !v.goes_on()) return v;
        continue;
      }
      const std::string next = join(directory_, name);
      FileInfo entry;
      if (Status looked = platform_.inspect(next, entry); !looked.is_ok()) {
        return unreadable(data_file_, looked);
      }
      const bool last = pending.empty();
      if (!safe_lookup(entry, last)) {
        return refuse(through + ": a symbolic link that leads through " + directory_ +
                      ", which another user can change");
      }
      switch (entry.kind) {
        case FileInfo::Kind::link:
          if (++links > kMostLinks) return refuse("too many levels of symbolic links");
          if (!is_trusted_owner(platform_, entry.owner)) {
            return refuse(next + ": a symbolic link that belongs to another user");
          }
          through = next;
          if (Verdict v = enter(next, entry.link_target, pending); !v.goes_on()) return v;
          break;
        case FileInfo::Kind::directory:
          if (last) return refuse(next + ": not a regular file");
          directory_ = next;
          directory_info_ = entry;
          break;
        case FileInfo::Kind::other:
          return refuse(next + ": not a regular file");
        case FileInfo::Kind::regular:
        case FileInfo::Kind::missing:
          // Where a name in the middle is no directory, the system says why
          // when the record is read there.
          end = next;
          for (auto rest = pending.rbegin(); rest != pending.rend(); ++rest) end = join(end, *rest);
          return Verdict::go_on();
      }
    }
    return refuse(through + ": not a regular file");  // the walk ended on a directory
  }

 private:
  // Nobody else can swap the entry: the directory is trusted and writable by
  // nobody else, or sticky and the entry trusted. A missing name may be
  // created there only at the end, where the record file is made exclusively.
  bool safe_lookup(const FileInfo& entry, bool last) const {
    if (!is_trusted_owner(platform_, directory_info_.owner)) return false;
    if (!directory_info_.writable_by_others) return true;
    if (!directory_info_.sticky) return false;
    return entry.kind == FileInfo::Kind::missing ? last : is_trusted_owner(platform_, entry.owner);
  }

  // Puts a link's target ahead of the names still to walk, from the root or
  // from the link's own directory.
  Verdict enter(const std::string& link, const std::string& target, Pending& pending) {
    std::vector<std::string> names = names_of(target, separators_);
    pending.insert(pending.end(), names.rbegin(), names.rend());
    const std::string root = root_of(target, separators_);
    return move_to(root.empty() ? directory_of(link, separators_) : root);
  }

  Verdict move_to(const std::string& directory) {
    directory_ = directory;
    if (Status looked = platform_.inspect(directory_, directory_info_); !looked.is_ok()) {
      return unreadable(data_file_, looked);
    }
    return Verdict::go_on();
  }

  std::string join(const std::string& directory, const std::string& name) const {
    if (!directory.empty() && is_separator(directory.back(), separators_)) return directory + name;
    return directory + separators_[0] + name;
  }

  Verdict refuse(const std::string& detail) const { return weekrun::refuse(data_file_, detail); }

  Platform& platform_;
  const std::string_view separators_;
  const DataFile& data_file_;
  std::string directory_;
  FileInfo directory_info_;
};

}  // namespace

std::string data_file_path_for(std::string_view own_path, std::string_view separators) {
  std::size_t end = own_path.size();
  for (std::size_t i = own_path.size(); i > 0; --i) {
    const char c = own_path[i - 1];
    if (is_separator(c, separators)) break;
    if (c == '.' && i > 1 && !is_separator(own_path[i - 2], separators)) {
      end = i - 1;
      break;
    }
  }
  std::string path(own_path.substr(0, end));
  path += ".DAT";
  return path;
}

std::string directory_of(std::string_view path, std::string_view separators) {
  const std::string root = root_of(path, separators);
  for (std::size_t i = path.size(); i > root.size(); --i) {
    if (is_separator(path[i - 1], separators)) return std::string(path.substr(0, i - 1));
  }
  return root.empty() ? "." : root;
}

std::string_view file_name_of(std::string_view path, std::string_view separators) {
  const std::size_t last = path.find_last_of(separators);
  return last == std::string_view::npos ? path : path.substr(last + 1);
}

bool is_trusted_owner(const Platform& platform, std::uint64_t owner) {
  return owner == 0 || owner == platform.user();
}

Verdict locate_data_file(Platform& platform, const std::string& own_path, DataFile& data_file) {
  const bool same_name = platform.names_ignore_case()
                             ? lower_case(own_path) == lower_case(data_file.path)
                             : own_path == data_file.path;
  if (same_name) return refuse(data_file, "it would be the program itself");

  FileInfo info;
  if (Status looked = platform.inspect(data_file.path, info); !looked.is_ok()) {
    return unreadable(data_file, looked);
  }
  data_file.target = data_file.path;
  switch (info.kind) {
    case FileInfo::Kind::missing:
      return Verdict::go_on();
    case FileInfo::Kind::regular:
      break;
    case FileInfo::Kind::directory:
    case FileInfo::Kind::other:
      return refuse(data_file, "not a regular file");
    case FileInfo::Kind::link: {
      if (!is_trusted_owner(platform, info.owner)) {
        return refuse(data_file, data_file.path + ": a symbolic link that belongs to another user");
      }
      LinkWalk walk(platform, data_file);
      if (Verdict v = walk.follow(data_file.path, info.link_target, data_file.target);
          !v.goes_on()) {
        return v;
      }
      if (Status looked = platform.inspect(data_file.target, info); !looked.is_ok()) {
        return unreadable(data_file, looked);
      }
      break;
    }
  }
  // A hard link or a chain of links may reach the program itself.
  if (info.kind == FileInfo::Kind::regular && info.id == platform.program_id()) {
    return refuse(data_file, "it would be the program itself");
  }
  return Verdict::go_on();
}

}  // namespace weekrun
