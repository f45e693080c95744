#pragma once

#include <chrono>
#include <string>

#include "common/verdict.h"
#include "platform/platform.h"

namespace weekrun {

// How long a run waits for another run of a copy in the same directory.
constexpr std::chrono::seconds kLockWait{5};

// Keeps simultaneous runs in one directory apart from the load of the boot
// record until the run has decided whether to launch, so that "once a day"
// means once even when several start-up scripts run together.
class BootRecordLock {
 public:
  explicit BootRecordLock(Platform& platform) : platform_(platform) {}
  BootRecordLock(const BootRecordLock&) = delete;
  BootRecordLock& operator=(const BootRecordLock&) = delete;
  ~BootRecordLock() { release(); }

  Verdict acquire(const std::string& data_file_path);
  void release();

 private:
  Platform& platform_;
  bool held_ = false;
};

}  // namespace weekrun
