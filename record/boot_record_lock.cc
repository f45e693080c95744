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
  return lock_beside(data_file.path, "lock the data file " + data_file.path, beside_name_);
}

Verdict BootRecordLock::acquire_target(const DataFile& data_file) {
  // A name the links reached is one the system takes.
  if (data_file.target == data_file.path) return Verdict::go_on();
  return lock_beside(data_file.target, "lock the data file " + data_file.path, beside_record_);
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
      return failed("a file that belongs to another user");
    }
    if (!is_private(lock->info())) {
      lock.reset();
      status = make_private(name);
      if (!status.is_ok())
        return failed("others can open it, and it cannot be replaced: " + status.reason());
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
    // Another run may have put a fresh lock in its place meanwhile; this one
    // then keeps nobody out. A system that cannot tell files apart has no
    // locks to replace.
    if (lock->info().id.known) {
      status = platform_.inspect(name, info);
      if (!status.is_ok()) return failed(status.reason());
      if (info.kind != FileInfo::Kind::regular || !(info.id == lock->info().id)) continue;
    }
    held = std::move(lock);
    return Verdict::go_on();
  }
  return failed("other runs kept replacing it");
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
