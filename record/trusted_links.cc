#include "record/trusted_links.h"

#include <vector>

#include "common/path_parts.h"
#include "record/data_file_halts.h"
#include "record/trust.h"

namespace weekrun {
namespace {

// As many as the kernel follows in one path.
constexpr int kMostLinks = 40;

class LinkWalk {
  // The names still to walk, the next one last.
  using Pending = std::vector<std::string>;

 public:
  LinkWalk(Platform& platform, const std::string& what)
      : platform_(platform),
        traits_(platform.traits()),
        separators_(traits_.separators),
        what_(what) {}

  // Follows the link at `link`, whose content is `target`, to the end.
  Verdict follow(const std::string& link, const std::string& target, std::string* end) {
    Pending pending;
    std::string through = link;  // the link that brought the walk here, for messages
    if (Verdict v = enter(link, target, &pending); !v.goes_on()) return v;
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
      if (Status looked = platform_.inspect(next, &entry); !looked.is_ok()) {
        return unreadable_data_file(what_, looked);
      }
      const bool last = pending.empty();
      if (!safe_lookup(entry, last)) {
        return refuse(through + ": a symbolic link that leads through " + directory_ +
                      ", which another user can change");
      }
      switch (entry.kind) {
        case FileInfo::Kind::link:
          if (++links > kMostLinks) return refuse("too many levels of symbolic links");
          if (auto refusal = link_refusal(traits_, entry)) return refuse(next + ": " + *refusal);
          through = next;
          if (Verdict v = enter(next, entry.link_target, &pending); !v.goes_on()) return v;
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
          *end = next;
          for (auto rest = pending.rbegin(); rest != pending.rend(); ++rest)
            *end = join(*end, *rest);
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
    if (!is_trusted_owner(traits_, directory_info_.owner)) return false;
    if (!directory_info_.writable_by_others) return true;
    if (!directory_info_.sticky) return false;
    return entry.kind == FileInfo::Kind::missing ? last : is_trusted_owner(traits_, entry.owner);
  }

  // Puts a link's target ahead of the names still to walk, from the root or
  // from the link's own directory.
  Verdict enter(const std::string& link, const std::string& target, Pending* pending) {
    std::vector<std::string> names = names_of(target, separators_);
    // One at a time: a range insert costs WEEKRUN.COM 700 bytes of its segment.
    for (auto name = names.rbegin(); name != names.rend(); ++name)
      pending->push_back(std::move(*name));
    const std::string root = root_of(target, separators_);
    if (!root.empty()) return move_to(root);
    // The system takes a relative target, and its "..", from where the link
    // really lies. Every directory the walk reaches after that is reached
    // name by name, so only the first link's needs resolving.
    std::string from = directory_of(link, separators_);
    if (!physical_) {
      if (Status reached = platform_.physical_directory(from, &from); !reached.is_ok()) {
        return unreadable_data_file(what_, reached);
      }
    }
    return move_to(from);
  }

  Verdict move_to(const std::string& directory) {
    physical_ = true;
    directory_ = directory;
    if (Status looked = platform_.inspect(directory_, &directory_info_); !looked.is_ok()) {
      return unreadable_data_file(what_, looked);
    }
    return Verdict::go_on();
  }

  std::string join(const std::string& directory, const std::string& name) const {
    return join_path(directory, name, separators_);
  }

  Verdict refuse(const std::string& detail) const { return refuse_data_file(what_, detail); }

  Platform& platform_;
  const SystemTraits& traits_;
  const std::string_view separators_;
  const std::string& what_;
  std::string directory_;
  FileInfo directory_info_;
  bool physical_ = false;  // directory_ is as the system reaches it
};

}  // namespace

Verdict follow_trusted_links(Platform& platform, const std::string& what, const std::string& link,
                             const std::string& target, std::string* end) {
  return LinkWalk(platform, what).follow(link, target, end);
}

}  // namespace weekrun
