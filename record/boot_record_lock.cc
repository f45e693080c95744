#include "record/boot_record_lock.h"

namespace weekrun {

Verdict BootRecordLock::acquire(const std::string& data_file_path) {
  const std::string reason = platform_.lock_file(data_file_path);
  if (reason.empty()) {
    held_ = true;
    return Verdict::go_on;
  }
  platform_.print("\n\n    Cannot lock the data file " + data_file_path + ": " + reason +
                  ".  Program WEEKRUN halted. \n\n");
  return Verdict::stop;
}

void BootRecordLock::release() {
  if (!held_) return;
  platform_.unlock_file();
  held_ = false;
}

}  // namespace weekrun
