#pragma once

#include <string>

#include "common/clock_snapshot.h"
#include "common/verdict.h"
#include "conditions/run_conditions.h"
#include "platform/platform.h"
#include "record/boot_record.h"
#include "record/boot_record_lock.h"
#include "record/data_file.h"

namespace weekrun {

// How the steps on the record are taken: TakenSteps does them on the
// platform it is given, the system's for a boot, one that writes nothing
// for a check. The order of the steps is reach_record's and
// write_decision's alone.
class RecordSteps {
 public:
  virtual Verdict lock_name(const DataFile& data_file) = 0;
  virtual Verdict lock_record(const DataFile& data_file) = 0;
  // `found` is false where there was no data file.
  virtual Verdict read(const DataFile& data_file, BootRecord* record, bool* found) = 0;
  virtual Verdict save(const DataFile& data_file, const ClockSnapshot& snapshot,
                       const BootRecord& loaded) = 0;

 protected:
  ~RecordSteps() = default;  // never owned through this interface
};

// A boot's: the lock held until release(), a missing record created.
class TakenSteps final : public RecordSteps {
 public:
  explicit TakenSteps(Platform& platform) : platform_(platform), lock_(platform) {}
  Verdict lock_name(const DataFile& data_file) override { return lock_.acquire(data_file); }
  Verdict lock_record(const DataFile& data_file) override {
    return lock_.acquire_target(data_file);
  }
  Verdict read(const DataFile& data_file, BootRecord* record, bool* found) override;
  Verdict save(const DataFile& data_file, const ClockSnapshot& snapshot,
               const BootRecord& loaded) override {
    return save_boot_record(platform_, data_file, snapshot, loaded);
  }
  void release() { lock_.release(); }

 private:
  Platform& platform_;
  BootRecordLock lock_;
};

// What a boot holds of its record once it has reached it.
struct ReachedRecord {
  DataFile data_file;
  BootRecord record;
  bool found = false;  // false: there was no data file
};

// From the program's own file to its record: the own path, the lock beside
// the data file's name, the data file's place and trust, the lock beside
// the record, the record read.
Verdict reach_record(Platform& platform, RecordSteps& steps, const std::string& argument_zero,
                     ReachedRecord* reached);

// Saves the snapshot as the last counted run, unless the boot falls inside
// the not-time range: a later boot that day still counts as the first.
Verdict write_decision(RecordSteps& steps, const ReachedRecord& reached,
                       const ClockSnapshot& snapshot, const Decision& decided);

}  // namespace weekrun
