#include "record/boot_record_lock.h"

#include "common/halt_text.h"
#include "common/path_parts.h"
#include "common/text.h"
#include "record/data_file_halts.h"
#include "record/file_names.h"
#include "record/trust.h"

namespace weekrun {
namespace {

// Nobody but its owner can open it, so nobody else can hold it.
bool is_private(const FileInfo& info) { return !info.openable_by_others; }

constexpr char kForeign[] = "a file that belongs to another user";
constexpr char kNotMadePrivate[] = "others can open it, and it cannot be made private: ";
constexpr char kOtherNames[] = "a hard link, which may be another file: remove it";
constexpr char kWhatToDo[] = " (remove it, or let its owner make it private)";

std::string what_of(const DataFile& data_file) { return "lock the data file " + data_file.path; }

}  // namespace

Verdict BootRecordLock::acquire(const DataFile& data_file) {
  // A data file whose name the system cannot take gets its reason before a
  // lock is made for it; nothing may look at the data file itself before the
  // lock is held (on Windows a look keeps another run from replacing it).
  if (!name_fits(data_file.path, platform_.traits())) {
    return unreadable_data_file(data_file.path, "its name is too long for the system");
  }
  return lock_beside(data_file.path, what_of(data_file), &beside_name_);
}

Verdict BootRecordLock::acquire_target(const DataFile& data_file) {
  // Without links the record is at its own name, which is locked already.
  if (data_file.target == data_file.path) return Verdict::go_on();
  return lock_beside(data_file.target, what_of(data_file), &beside_record_);
}

Verdict BootRecordLock::lock_beside(const std::string& file, const std::string& what,
                                    std::unique_ptr<LockFile>* held) {
  const SystemTraits& traits = platform_.traits();
  const std::string name = lock_name_for(file, traits);
  // Every reason names the lock, after what could not be done.
  const auto failed = [&](const std::string& detail) { return halted(what, name + ": " + detail); };
  // Opening a device or following a link planted here must never happen.
  FileInfo info;
  Status status = platform_.inspect(name, &info);
  if (!status.is_ok()) return failed(status.reason());
  if (info.kind != FileInfo::Kind::missing && info.kind != FileInfo::Kind::regular) {
    return failed("not a regular file");
  }
  std::unique_ptr<LockFile> lock;
  status = platform_.open_lock(name, &lock);
  if (!status.is_ok()) return failed(status.reason());
  if (!is_trusted_owner(traits, lock->info().owner)) return failed(kForeign);
  // Another name of the file may be any file of root's that someone linked
  // here: making it private would change that file, and it is no lock.
  if (lock->info().names.value_or(1) > 1) return failed(kOtherNames);
  // Made private where it stands, never replaced: every run holds the one
  // file at this name. Whoever opened it before can only hold this run up
  // for the wait below, and then the run fails, having written nothing.
  if (!is_private(lock->info())) {
    if (status = lock->make_private(); !status.is_ok()) {
      return failed(kNotMadePrivate + status.reason() + kWhatToDo);
    }
    if (!is_private(lock->info())) {
      return failed("a lock others can open, on a volume that keeps no modes");
    }
  }
  auto waited = std::chrono::milliseconds(0);
  while ((status = lock->try_lock()).code() == Status::Code::busy) {
    if (waited >= kLockWait) return halted(what, kept_locked(*lock));
    platform_.pause(kLockPoll);
    waited += kLockPoll;
  }
  if (!status.is_ok()) return failed(status.reason());
  bool same = true;
  if (status = still_at(name, *lock, &same); !status.is_ok()) return failed(status.reason());
  if (!same) return failed("another file took its place while this run waited for it");
  *held = std::move(lock);
  return Verdict::go_on();
}

// Whoever holds the lock may be another run or any process that opened it
// before it was made private; the system's table may name it.
std::string BootRecordLock::kept_locked(const LockFile& lock) {
  static_assert(kLockWait == std::chrono::seconds(5), "the text says how long");
  std::string who = "another process";
  LockHolder holder;
  if (lock.info().id.known && platform_.lock_holder(lock.info().id, &holder).is_ok()) {
    who = "process ";
    append_decimal(&who, holder.process);
    if (!holder.program.empty()) {
      who += " (";
      who += holder.program;
      who += ')';
    }
  }
  who += " kept it locked for 5 seconds";
  return who;
}

// Whoever may change the directory may have removed or replaced the lock
// meanwhile; this one then keeps nobody out. A system that cannot tell files
// apart has nothing to check.
Status BootRecordLock::still_at(const std::string& name, const LockFile& lock, bool* same) {
  *same = true;
  if (!lock.info().id.known) return Status::ok();
  FileInfo info;
  const Status looked = platform_.inspect(name, &info);
  *same = info.kind == FileInfo::Kind::regular && info.id == lock.info().id;
  return looked;
}

}  // namespace weekrun
