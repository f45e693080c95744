#pragma once

#include <string>

#include "common/clock_snapshot.h"
#include "common/verdict.h"
#include "platform/platform.h"
#include "record/boot_record.h"
#include "record/boot_record_lock.h"
#include "record/data_file.h"

namespace weekrun {

// One boot's work on its record, in its order, on the platform it is given:
// the system's for a boot, the stand-in that writes nothing for --check.
// The lock is held from reach() until release().
class BootSession {
 public:
  explicit BootSession(Platform& platform) : platform_(platform), lock_(platform) {}

  // From the program's own file to its record: the own path, the lock beside
  // the data file's name, the data file's place and trust, the lock beside
  // the record, the record read (a missing one made).
  Verdict reach(const std::string& argument_zero);
  // Writes `snapshot` as the last counted run; the record as it was read is
  // what a failed write puts back. --check saves the boot it predicts too,
  // over what a boot now would have left.
  Verdict save(const ClockSnapshot& snapshot);
  void release() { lock_.release(); }

  // A processor that could not start ran nothing: the record as it was read
  // goes back, under the lock again, so that the next boot tries the day.
  void give_the_day_back();
  // The same put-back, for a system that must do it on its own.
  PutBack put_back() const;

  const DataFile& data_file() const { return data_file_; }
  const BootRecord& record() const { return record_; }

 private:
  Platform& platform_;
  BootRecordLock lock_;
  DataFile data_file_;
  BootRecord record_;
};

}  // namespace weekrun
