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
// A run holds its lock for a moment only (it reads and writes the record,
// and lets go before the command starts): a lock still held after this is
// held by someone who is no run.
constexpr std::chrono::milliseconds kRunsMoment{1000};

// Keeps simultaneous runs of one data file apart from the first look at it
// until the run has saved what it decided, so that "once a day" means once
// even when several start-up scripts run together. The lock is an empty file
// beside the data file's name, NAME.DAT.lock, readable by its owner alone
// and never removed: nobody who cannot write there can hold a run up. One
// that others could open is replaced by a fresh private one first, since
// anyone who opened it could hold it for ever. Released when destroyed.
class BootRecordLock {
 public:
  explicit BootRecordLock(Platform& platform) : platform_(platform) {}

  // Beside the data file's name, before anything looks at the data file.
  Verdict acquire(const DataFile& data_file);
  // Beside the record the data file's links lead to as well, once they are
  // followed: two names whose links reach one record take turns.
  Verdict acquire_target(const DataFile& data_file);
  // What acquire and acquire_target would meet, asked without creating,
  // replacing, opening or locking anything: they fail where those would.
  Verdict judge(const DataFile& data_file);
  Verdict judge_target(const DataFile& data_file);
  void release() {
    beside_record_.reset();
    beside_name_.reset();
  }

 private:
  Verdict lock_beside(const std::string& file, const std::string& what,
                      std::unique_ptr<LockFile>& held);
  Verdict judge_beside(const std::string& file, const std::string& what);
  Status still_at(const std::string& name, const LockFile& lock, bool& same);
  Status make_private(const std::string& name);

  Platform& platform_;
  std::unique_ptr<LockFile> beside_name_;
  std::unique_ptr<LockFile> beside_record_;
};

}  // namespace weekrun
