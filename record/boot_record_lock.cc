#include "record/boot_record_lock.h"

#include "common/halt_text.h"
#include "record/file_names.h"
#include "record/trust.h"

namespace weekrun {
namespace {

// Rounds of finding the lock replaced by another run before giving up.
constexpr int kMostRenewals = 10;

// Nobody but its owner can open it, so nobody else can hold it.
bool is_private(const FileInfo& info) {
  return !info.permissions || (*info.permissions & 077) == 0;
}

}  // namespace

Verdict BootRecordLock::acquire(const DataFile& data_file) {
  // A data file whose name the system cannot take gets its reason before a
  // lock is made for it; nothing may look at the data file itself before the
  // lock is held (on Windows a look keeps another run from replacing it).
  if (!name_fits(data_file.path, platform_.traits())) {
    return Verdict::failed(
        halt_text("read the data file " + data_file.path, "its name is too long for the system"));
  }
  return lock_beside(data_file.path, "lock the data file " + data_file.path);
}

Verdict BootRecordLock::acquire_target(const DataFile& data_file) {
  if (data_file.target == data_file.path) return Verdict::go_on();
  if (!name_fits(data_file.target, platform_.traits())) {
    return Verdict::failed(halt_text("read the data file " + data_file.path,
                                     data_file.target + ": its name is too long for the system"));
  }
  return lock_beside(data_file.target, "lock the data file " + data_file.path);
}

Verdict BootRecordLock::lock_beside(const std::string& file, const std::string& what) {
  const SystemTraits& traits = platform_.traits();
  const std::string name = lock_name_for(file, traits);
  auto waited = std::chrono::milliseconds(0);
  for (int round = 0; round < kMostRenewals; ++round) {
    // Opening a device or following a link planted here must never happen.
    FileInfo info;
    if (Status looked = platform_.inspect(name, info); !looked.is_ok()) {
      return Verdict::failed(halt_text(what, looked.about(name)));
    }
    if (info.kind != FileInfo::Kind::missing && info.kind != FileInfo::Kind::regular) {
      return Verdict::failed(halt_text(what, name + ": not a regular file"));
    }
    std::unique_ptr<LockFile> lock;
    if (Status opened = platform_.open_lock(name, lock); !opened.is_ok()) {
      return Verdict::failed(halt_text(what, opened.about(name)));
    }
    if (!is_trusted_owner(traits, lock->info().owner)) {
      return Verdict::failed(halt_text(what, name + ": a file that belongs to another user"));
    }
    if (!is_private(lock->info())) {
      lock.reset();
      if (Status made = make_private(name); !made.is_ok()) {
        return Verdict::failed(halt_text(
            what, name + ": others can open it, and it cannot be replaced: " + made.reason()));
      }
      continue;
    }
    for (;; waited += kLockPoll) {
      Status locked = lock->try_lock();
      if (locked.is_ok()) break;
      if (locked.code() != Status::Code::busy) {
        return Verdict::failed(halt_text(what, locked.about(name)));
      }
      if (waited >= kLockWait) {
        return Verdict::failed(halt_text(what, "another run kept it locked for " +
                                                   std::to_string(kLockWait.count()) + " seconds"));
      }
      platform_.pause(kLockPoll);
    }
    // Another run may have put a fresh lock in its place meanwhile; this one
    // then keeps nobody out.
    FileInfo now;
    if (Status looked = platform_.inspect(name, now); !looked.is_ok()) {
      return Verdict::failed(halt_text(what, looked.about(name)));
    }
    if (now.kind == FileInfo::Kind::regular &&
        (!lock->info().id.known || now.id == lock->info().id)) {
      held_.push_back(std::move(lock));
      return Verdict::go_on();
    }
  }
  return Verdict::failed(halt_text(what, name + ": other runs kept replacing it"));
}

// A fresh lock, made exclusively and readable by its owner alone, renamed
// over the one that others could open: whoever holds the old one holds
// nothing any more.
Status BootRecordLock::make_private(const std::string& name) {
  const std::string fresh = temporary_name_for(name, platform_.traits());
  if (Status removed = platform_.remove_file(fresh);
      !removed.is_ok() && removed.code() != Status::Code::missing) {
    return removed;
  }
  FileMode mode;
  mode.permissions = 0600;
  std::unique_ptr<WritableFile> file;
  if (Status created = platform_.create_file(fresh, mode, file); !created.is_ok()) return created;
  Status made = file->close();
  file.reset();
  if (made.is_ok()) made = platform_.rename_file(fresh, name);
  if (!made.is_ok()) (void)platform_.remove_file(fresh);
  return made;
}

}  // namespace weekrun
