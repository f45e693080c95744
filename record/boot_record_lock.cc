#include "record/boot_record_lock.h"

#include "common/halt_text.h"
#include "record/data_file.h"

namespace weekrun {

Verdict BootRecordLock::acquire(const std::string& data_file_path) {
  const Status locked = platform_.lock_directory(directory_of(data_file_path), kLockWait);
  if (locked.is_ok()) {
    held_ = true;
    return Verdict::go_on;
  }
  const std::string what = "lock the data file " + data_file_path;
  if (locked.code() == Status::Code::timed_out) {
    platform_.print(halt_text(what, "another run kept it locked for " +
                                        std::to_string(kLockWait.count()) + " seconds"));
  } else {
    platform_.print(halt_text(what, locked));
  }
  return Verdict::stop;
}

void BootRecordLock::release() {
  if (!held_) return;
  platform_.unlock_directory();
  held_ = false;
}

}  // namespace weekrun
