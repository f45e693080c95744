#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "common/verdict.h"
#include "platform/platform.h"
#include "record/data_file.h"

namespace weekrun {

// How long a run waits for another run of a copy that keeps its record in
// the same place, and how often it looks meanwhile.
constexpr std::chrono::seconds kLockWait{5};
constexpr std::chrono::milliseconds kLockPoll{10};

// Keeps simultaneous runs of one data file apart from the first look at it
// until the run has saved what it decided, so that "once a day" means once
// even when several start-up scripts run together. The lock is an empty file
// beside the data file's name, NAME.DAT.lock, readable by its owner alone,
// never removed and never replaced, so that every run locks the same file.
// One that others could open is made private where it stands before it is
// taken: whoever opened it before can then only make a run wait, and fail.
// Released when destroyed.
class BootRecordLock {
 public:
  explicit BootRecordLock(Platform& platform) : platform_(platform) {}

  // Beside the data file's name, before anything looks at the data file.
  Verdict acquire(const DataFile& data_file);
  // Beside the record the data file's links lead to as well, once they are
  // followed: two names whose links reach one record take turns.
  Verdict acquire_target(const DataFile& data_file);
  void release() {
    beside_record_.reset();
    beside_name_.reset();
  }

 private:
  Verdict lock_beside(const std::string& file, const std::string& what,
                      std::unique_ptr<LockFile>* held);
  Status still_at(const std::string& name, const LockFile& lock, bool* same);
  std::string kept_locked(const LockFile& lock);

  Platform& platform_;
  std::unique_ptr<LockFile> beside_name_;
  std::unique_ptr<LockFile> beside_record_;
};

}  // namespace weekrun
