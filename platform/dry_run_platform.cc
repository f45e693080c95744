/*
 * Lays a map of changes over the real system, so that a run of file steps can build on one another
 * without touching the disk. A look or read asks the map first and turns to the system only for a
 * path with no entry; an entry marked as gone hides the file on disk. Creates, removals and
 * renames inspect what is there, then ask the system's may_access, and only then record their
 * result. The file and lock objects handed out write to the same map through a reference, so the
 * platform must outlive them.
 */
#include "platform/dry_run_platform.h"

#include <algorithm>

#include "common/path_parts.h"
#include "common/text.h"

namespace weekrun {
namespace {

// What a create meets where a name stands already; the system's own words
// where it is one of these steps' own files.
constexpr char kExists[] = "File exists";
constexpr char kMissing[] = "No such file or directory";
// The most of a file on disk that a rename keeps in memory: the steps move
// only their own small files, and a read takes as much room as it may get.
constexpr std::size_t kMostMoved = 64 * 1024;

}  // namespace

class DryRunPlatform::DryFile final : public WritableFile {
 public:
  DryFile(DryRunPlatform& dry, std::string path) : dry_(dry), path_(std::move(path)) {}
  Status write(std::string_view data) override {
    // Looked up by name at each write, so read_file sees the text at once, before any sync or
    // close.
    dry_.changes_[dry_.key(path_)].content.append(data);
    return Status::ok();
  }
  Status sync() override { return Status::ok(); }
  Status close() override { return Status::ok(); }

 private:
  DryRunPlatform& dry_;
  std::string path_;
};

class DryRunPlatform::DryLock final : public LockFile {
 public:
  DryLock(DryRunPlatform& dry, std::string path, const FileInfo& info)
      : dry_(dry), path_(std::move(path)), info_(info) {}
  // Busy where another process holds it now; a boot would wait its time
  // and fail. Asked once: the check waits for nothing.
  Status try_lock() override {
    // The first answer is kept for later tries. An unknown id, or a lock_holder call that fails
    // for whatever reason, counts as free.
    if (!asked_) {
      LockHolder holder;
      held_ = info_.id.known && dry_.locks_ == Locks::judged &&
              dry_.system_.lock_holder(info_.id, &holder).is_ok();
      asked_ = true;
    }
    return held_ ? Status::busy() : Status::ok();
  }
  Status make_private() override {
    if (dry_.locks_ == Locks::judged) {
      const Status s = dry_.system_.may_access(path_, Access::change_permissions);
      if (s.code() == Status::Code::untold) {
        dry_.untold_.push_back(path_);  // taken as kept, and said
      } else if (!s.is_ok()) {
        return s;
      }
    }
    info_.permissions = 0600;
    info_.writable_by_others = false;
    info_.openable_by_others = false;
    const Change* before = dry_.change_at(path_);
    // An earlier change keeps its content, as only its info is replaced; the map and this object's
    // own copy must agree on the new mode.
    Change now = before ? *before : Change{path_, true, {}, info_};
    now.info = info_;
    dry_.set(path_, now);
    return Status::ok();
  }
  const FileInfo& info() const override { return info_; }

 private:
  DryRunPlatform& dry_;
  std::string path_;
  FileInfo info_;
  bool asked_ = false;
  bool held_ = false;
};

std::string DryRunPlatform::key(const std::string& path) const {
  // Only case is folded, and only where the system ignores it: "Run.LOG" and "run.log" then share
  // one entry. Separators and relative parts stay as given, so callers must spell a path the same
  // way each time.
  return traits().names_ignore_case ? lower_case(path) : path;
}

// Null means that the steps have not touched the path, which differs from an entry whose `exists`
// is false: that one is a file they took away.
const DryRunPlatform::Change* DryRunPlatform::change_at(const std::string& path) const {
  const auto found = changes_.find(key(path));
  return found == changes_.end() ? nullptr : &found->second;
}

void DryRunPlatform::set(const std::string& path, Change change) {
  // A renamed entry arrives with its old name, and list_directory goes by this field.
  change.path = path;
  changes_[key(path)] = std::move(change);
}

DryRunPlatform::Change DryRunPlatform::made(std::uint32_t permissions) {
  Change change;
  change.exists = true;
  change.info.kind = FileInfo::Kind::regular;
  change.info.owner = traits().user;
  change.info.permissions = permissions;
  // With 0644, 022 finds no write bit for others but 077 finds their read bits (044), so the file
  // is openable yet not writable by others; 0600 clears both.
  change.info.writable_by_others = (permissions & 022) != 0;
  change.info.openable_by_others = (permissions & 077) != 0;
  // No file on disk has this device: it is none of theirs.
  change.info.id = {~std::uint64_t{0}, ++made_so_far_, true};
  return change;
}

Status DryRunPlatform::inspect(const std::string& path, FileInfo* info) {
  if (const Change* change = change_at(path)) {
    *info = change->exists ? change->info : FileInfo{};
    return Status::ok();
  }
  return system_.inspect(path, info);
}

Status DryRunPlatform::read_file(const std::string& path, std::size_t limit, std::string* content) {
  if (const Change* change = change_at(path)) {
    if (!change->exists) return Status::missing(kMissing);
    *content = change->content.substr(0, limit);
    return Status::ok();
  }
  return system_.read_file(path, limit, content);
}

Status DryRunPlatform::create_file(const std::string& path, const FileMode& mode,
                                   std::unique_ptr<WritableFile>* file) {
  FileInfo there;
  if (Status looked = inspect(path, &there); !looked.is_ok()) return looked;
  // A name that the steps removed earlier inspects as missing, so it can be created again even
  // while the file still stands on disk.
  if (there.kind != FileInfo::Kind::missing) return Status::failed(kExists);
  if (Status judged = system_.may_access(path, Access::create); !judged.is_ok()) return judged;
  Change change = made(mode.permissions.value_or(0644));
  change.info.attributes = mode.attributes;
  set(path, change);
  *file = std::make_unique<DryFile>(*this, path);
  return Status::ok();
}

Status DryRunPlatform::list_directory(const std::string& directory,
                                      std::vector<std::string>* names) {
  const Status listed = system_.list_directory(directory, names);
  if (!listed.is_ok()) return listed;
  const std::string& separators = traits().separators;
  for (const auto& [name, change] : changes_) {
    if (key(directory_of(change.path, separators)) != key(directory)) continue;
    const std::string entry(file_name_of(change.path, separators));
    const auto same = [&](const std::string& listed_name) {
      return key(listed_name) == key(entry);
    };
    // Taken out before it is added, so a changed file is listed once and a removed one not at all:
    // with a and b on disk, a removed and c created, the result is b and c.
    names->erase(std::remove_if(names->begin(), names->end(), same), names->end());
    if (change.exists) names->push_back(entry);
  }
  return Status::ok();
}

Status DryRunPlatform::remove_file(const std::string& path) {
  FileInfo there;
  if (Status looked = inspect(path, &there); !looked.is_ok()) return looked;
  if (there.kind == FileInfo::Kind::missing) return Status::missing(kMissing);
  if (Status judged = system_.may_access(path, Access::remove); !judged.is_ok()) return judged;
  set(path, {});
  return Status::ok();
}

Status DryRunPlatform::rename_file(const std::string& from, const std::string& to) {
  FileInfo source;
  if (Status looked = inspect(from, &source); !looked.is_ok()) return looked;
  if (source.kind == FileInfo::Kind::missing) return Status::missing(kMissing);
  if (Status judged = system_.may_access(to, Access::rename_onto); !judged.is_ok()) return judged;
  Change moved;
  if (const Change* change = change_at(from)) {
    moved = *change;
  } else {
    moved.exists = true;
    moved.info = source;
    // The content must come along, since nothing on disk will ever stand under the new name for
    // read_file to find.
    if (Status read = system_.read_file(from, kMostMoved, &moved.content); !read.is_ok()) {
      return read;
    }
  }
  set(to, moved);
  set(from, {});
  return Status::ok();
}

Status DryRunPlatform::open_lock(const std::string& path, std::unique_ptr<LockFile>* lock) {
  FileInfo there;
  if (Status looked = inspect(path, &there); !looked.is_ok()) return looked;
  const bool judged = locks_ == Locks::judged;
  if (there.kind == FileInfo::Kind::missing) {
    if (Status s = judged ? system_.may_access(path, Access::create) : Status::ok(); !s.is_ok()) {
      return s;
    }
    const Change change = made(0600);
    set(path, change);
    *lock = std::make_unique<DryLock>(*this, path, change.info);
    return Status::ok();
  }
  if (there.kind != FileInfo::Kind::regular) return Status::not_regular();
  // A file with an entry may exist only in memory, where the system could not judge a read of it.
  if (judged && !change_at(path)) {
    if (Status s = system_.may_access(path, Access::read); !s.is_ok()) return s;
  }
  *lock = std::make_unique<DryLock>(*this, path, there);
  return Status::ok();
}

Status DryRunPlatform::start_command(const std::string&, const GiveBack&, std::string* processor,
                                     std::unique_ptr<RunningCommand>*) {
  processor->clear();
  return Status::failed("a check starts nothing");
}

}  // namespace weekrun
