#pragma once

#include <string>

#include "common/verdict.h"
#include "platform/platform.h"

namespace weekrun {

// Keeps simultaneous runs of one copy apart from the load of the boot record
// until the run has decided whether to launch, so that "once a day" means
// once even when several start-up scripts run together.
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
