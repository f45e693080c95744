#include "record/boot_record_lock.h"

#include "common/halt_text.h"
#include "record/file_names.h"
#include "record/trust.h"

namespace weekrun {

Verdict BootRecordLock::acquire(const DataFile& data_file) {
  const std::string what = "lock the data file " + data_file.path;
  const SystemTraits& traits = platform_.traits();
  const std::string name = lock_name_for(data_file.path, traits);

  // A data file whose name the system cannot take gets its reason before a
  // lock is made for it; nothing may look at the data file itself before the
  // lock is held (on Windows a look keeps another run from replacing it).
  if (!name_fits(data_file.path, traits)) {
    return Verdict::failed(
        halt_text("read the data file " + data_file.path, "its name is too long for the system"));
  }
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
  if (!is_trusted_owner(traits, lock->owner())) {
    return Verdict::failed(halt_text(what, name + ": a file that belongs to another user"));
  }
  for (auto waited = std::chrono::milliseconds(0);; waited += kLockPoll) {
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
  held_ = std::move(lock);
  return Verdict::go_on();
}

}  // namespace weekrun
