#include "driver/record_steps.h"

#include "common/halt_text.h"
#include "record/file_names.h"
#include "record/own_path.h"

namespace weekrun {

Verdict TakenSteps::read(const DataFile& data_file, BootRecord* record, bool* found) {
  *found = true;  // or made: a boot goes on as if it had been there
  return load_boot_record(platform_, data_file, record);
}

Verdict reach_record(Platform& platform, RecordSteps& steps, const std::string& argument_zero,
                     ReachedRecord* reached) {
  const std::string own_path = own_path_of(platform.program_facts(argument_zero));
  // Without its own file it has no data file to trust, nor a program to
  // keep it from.
  if (own_path.empty()) {
    return halted("find this program's own file", "the system does not say which it is");
  }
  reached->data_file = {data_file_path_for(own_path, platform.traits()), {}};
  if (Verdict v = steps.lock_name(reached->data_file); !v.goes_on()) return v;
  if (Verdict v = locate_data_file(platform, own_path, &reached->data_file); !v.goes_on()) return v;
  if (Verdict v = steps.lock_record(reached->data_file); !v.goes_on()) return v;
  return steps.read(reached->data_file, &reached->record, &reached->found);
}

Verdict write_decision(RecordSteps& steps, const ReachedRecord& reached,
                       const ClockSnapshot& snapshot, const Decision& decided) {
  if (decided.rule == Decision::Rule::inside_range) return Verdict::go_on();
  return steps.save(reached.data_file, snapshot, reached.record);
}

}  // namespace weekrun
