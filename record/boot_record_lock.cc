#include "record/boot_record_lock.h"

#include "common/halt_text.h"
#include "record/file_names.h"
#include "record/file_replacement.h"
#include "record/path_parts.h"
#include "record/trust.h"

namespace weekrun {
namespace {

// Rounds of finding the lock replaced by another run before giving up.
constexpr int kMostRenewals = 10;

// Nobody but its owner can open it, so nobody else can hold it.
bool is_private(const FileInfo& info) { return !info.openable_by_others; }

constexpr char kForeign[] = "a file that belongs to another user";
constexpr char kNotReplaceable[] = "others can open it, and it cannot be replaced: ";

std::string what_of(const DataFile& data_file) { return "lock the data file " + data_file.path; }

}  // namespace

Verdict BootRecordLock::acquire(const DataFile& data_file) {
  // A data file whose name the system cannot take gets its reason before a
  // lock is made for it; nothing may look at the data file itself before the
  // lock is held (on Windows a look keeps another run from replacing it).
  if (!name_fits(data_file.path, platform_.traits())) {
    return Verdict::failed(
        halt_text("read the data file " + data_file.path, "its name is too long for the system"));
  }
  return lock_beside(data_file.path, what_of(data_file), beside_name_);
}

Verdict BootRecordLock::acquire_target(const DataFile& data_file) {
  // A name the links reached is one the system takes.
  if (data_file.target == data_file.path) return Verdict::go_on();
  return lock_beside(data_file.target, what_of(data_file), beside_record_);
}

Verdict BootRecordLock::judge(const DataFile& data_file) {
  // There acquire fails at once, touching nothing.
  if (!name_fits(data_file.path, platform_.traits())) return acquire(data_file);
  return judge_beside(data_file.path, what_of(data_file));
}

Verdict BootRecordLock::judge_target(const DataFile& data_file) {
  if (data_file.target == data_file.path) return Verdict::go_on();
  return judge_beside(data_file.target, what_of(data_file));
}

Verdict BootRecordLock::lock_beside(const std::string& file, const std::string& what,
                                    std::unique_ptr<LockFile>& held) {
  const SystemTraits& traits = platform_.traits();
  const std::string name = lock_name_for(file, traits);
  // Every reason names the lock, after what could not be done.
  const auto failed = [&](const std::string& detail) {
    return Verdict::failed(halt_text(what, name + ": " + detail));
  };
  auto waited = std::chrono::milliseconds(0);
  bool replaced = false;  // by this run, with one made private
  for (int round = 0; round < kMostRenewals; ++round) {
    // Opening a device or following a link planted here must never happen.
    FileInfo info;
    Status status = platform_.inspect(name, info);
    if (!status.is_ok()) return failed(status.reason());
    if (info.kind != FileInfo::Kind::missing && info.kind != FileInfo::Kind::regular) {
      return failed("not a regular file");
    }
    std::unique_ptr<LockFile> lock;
    status = platform_.open_lock(name, lock);
    if (!status.is_ok()) return failed(status.reason());
    if (!is_trusted_owner(traits, lock->info().owner)) {
      return failed(kForeign);
    }
    if (!is_private(lock->info()) && replaced) {
      // The lock this run made is no private one either: the volume keeps
      // no modes (FAT), and whoever can open the lock could hold every run.
      return failed("a lock others can open, on a volume that keeps no modes");
    }
    if (!is_private(lock->info())) {
      // Replaced only by its holder, so that no run loses the lock it holds
      // and checked: runs take turns on it first. One still held after a
      // run's moment is held by someone who is no run, who would hold every
      // run up: it is replaced without it.
      bool holding = false;
      for (auto tried = std::chrono::milliseconds(0);; tried += kLockPoll) {
        status = lock->try_lock();
        holding = status.is_ok();
        if (status.code() != Status::Code::busy || tried >= kRunsMoment) break;
        platform_.pause(kLockPoll);
      }
      if (!holding && status.code() != Status::Code::busy) return failed(status.reason());
      if (holding) {
        bool same = true;
        if (status = still_at(name, *lock, same); !status.is_ok()) return failed(status.reason());
        if (!same) continue;
      }
      status = make_private(name);
      lock.reset();
      if (!status.is_ok()) return failed(kNotReplaceable + status.reason());
      replaced = true;
      continue;
    }
    while ((status = lock->try_lock()).code() == Status::Code::busy) {
      if (waited >= kLockWait) {
        return Verdict::failed(halt_text(what, "another run kept it locked for " +
                                                   std::to_string(kLockWait.count()) + " seconds"));
      }
      platform_.pause(kLockPoll);
      waited += kLockPoll;
    }
    if (!status.is_ok()) return failed(status.reason());
    bool same = true;
    if (status = still_at(name, *lock, same); !status.is_ok()) return failed(status.reason());
    if (!same) continue;
    held = std::move(lock);
    return Verdict::go_on();
  }
  return failed("other runs kept replacing it");
}

// Another run may have put a fresh lock in its place meanwhile; this one
// then keeps nobody out. A system that cannot tell files apart has no locks
// to replace.
Status BootRecordLock::still_at(const std::string& name, const LockFile& lock, bool& same) {
  same = true;
  if (!lock.info().id.known) return Status::ok();
  FileInfo info;
  const Status looked = platform_.inspect(name, info);
  same = info.kind == FileInfo::Kind::regular && info.id == lock.info().id;
  return looked;
}

// What lock_beside would meet at `name`, asked without opening it: a lock
// that is missing or must be replaced needs a directory that takes new
// entries, one that stays must open. A lock held by another run now would
// only make the run wait.
Verdict BootRecordLock::judge_beside(const std::string& file, const std::string& what) {
  const std::string name = lock_name_for(file, platform_.traits());
  const auto failed = [&](const std::string& detail) {
    return Verdict::failed(halt_text(what, name + ": " + detail));
  };
  FileInfo info;
  if (Status status = platform_.inspect(name, info); !status.is_ok()) {
    return failed(status.reason());
  }
  const std::string directory = directory_of(name, platform_.traits().separators);
  switch (info.kind) {
    case FileInfo::Kind::missing:
      if (Status status = platform_.may_access(directory, Access::change_entries);
          !status.is_ok()) {
        return failed(status.reason());
      }
      return Verdict::go_on();
    case FileInfo::Kind::regular:
      break;
    default:
      return failed("not a regular file");
  }
  if (!is_trusted_owner(platform_.traits(), info.owner)) return failed(kForeign);
  if (!is_private(info)) {
    if (Status status = platform_.may_access(directory, Access::change_entries); !status.is_ok()) {
      return failed(kNotReplaceable + status.reason());
    }
    return Verdict::go_on();
  }
  if (Status status = platform_.may_access(name, Access::read); !status.is_ok()) {
    return failed(status.reason());
  }
  return Verdict::go_on();
}

// A fresh lock, made exclusively and readable by its owner alone, renamed
// over the one that others could open: whoever holds the old one holds
// nothing any more.
Status BootRecordLock::make_private(const std::string& name) {
  FileMode mode;
  mode.permissions = 0600;
  std::unique_ptr<WritableFile> file;
  std::string fresh;
  if (Status created = create_temporary(platform_, name, mode, file, fresh); !created.is_ok()) {
    return created;
  }
  Status made = file->close();
  file.reset();
  if (made.is_ok()) made = platform_.rename_file(fresh, name);
  if (!made.is_ok()) (void)platform_.remove_file(fresh);
  return made;
}

}  // namespace weekrun
