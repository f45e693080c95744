/*
 * Carries one run's record from finding the data file to saving it or putting it back. reach()
 * must come first, as it fills the data file's names and the loaded record that the other methods
 * use.
 */
#include "record/boot_session.h"

#include "common/halt_text.h"
#include "record/file_names.h"
#include "record/own_path.h"

namespace weekrun {

Verdict BootSession::reach(const std::string& argument_zero) {
  const std::string own_path = own_path_of(platform_.program_facts(argument_zero));
  // Without its own file it has no data file to trust, nor a program to
  // keep it from.
  if (own_path.empty()) {
    return halted("find this program's own file", "the system does not say which it is");
  }
  data_file_ = {data_file_path_for(own_path, platform_.traits()), {}};
  // The name is locked before its links are followed, and the target only once it is known;
  // loading waits for both.
  if (Verdict v = lock_.acquire(data_file_); !v.goes_on()) return v;
  if (Verdict v = locate_data_file(platform_, own_path, &data_file_); !v.goes_on()) return v;
  if (Verdict v = lock_.acquire_target(data_file_); !v.goes_on()) return v;
  return load_boot_record(platform_, data_file_, &record_);
}

Verdict BootSession::save(const ClockSnapshot& snapshot) {
  return save_boot_record(platform_, data_file_, snapshot, record_);
}

void BootSession::give_the_day_back() {
  if (lock_.acquire(data_file_).goes_on() && lock_.acquire_target(data_file_).goes_on()) {
    (void)restore_boot_record(platform_, data_file_, record_);
  }
  // Runs even when only the first lock was obtained, so neither stays held.
  lock_.release();
}

PutBack BootSession::put_back() const {
  // Writes nothing itself: it only packs the target, a temporary name and the loaded record's
  // text.
  const SystemTraits& traits = platform_.traits();
  return {data_file_.target, temporary_name_for(data_file_.target, traits),
          format_boot_record(record_, traits.line_end)};
}

}  // namespace weekrun
