#include "driver/run.h"

#include "common/halt_text.h"
#include "common/run_parameters.h"
#include "conditions/run_conditions.h"
#include "conditions/year_check.h"
#include "driver/banner.h"
#include "driver/check.h"
#include "driver/clock_reading.h"
#include "launch/command_launcher.h"
#include "record/boot_record.h"
#include "record/boot_record_lock.h"
#include "record/data_file.h"
#include "record/file_names.h"

namespace weekrun {
namespace {

void print_echo_line(Console& console, const RunParameters& p) {
  console.print(p.day + ',' + p.number + ',' + p.not_time + ',' + p.command_line + '\n');
}

// Prints what the step has to say; tells whether the run ends there.
bool ends(Console& console, const Verdict& verdict) {
  console.print(verdict.text());
  return !verdict.goes_on();
}

// A processor that could not start ran nothing: the day is tried again at
// the next boot.
void give_the_day_back(Platform& platform, const DataFile& data_file, const BootRecord& record) {
  BootRecordLock lock(platform);
  if (lock.acquire(data_file).goes_on() && lock.acquire_target(data_file).goes_on()) {
    (void)restore_boot_record(platform, data_file, record);
  }
}

}  // namespace

int run(Platform& platform, const Invocation& invocation) {
  const std::vector<std::string>& arguments = invocation.arguments;
  if (int status = 0; answers_inquiry(platform, invocation, status)) return status;
  print_banner(platform);
  if (arguments.size() < 4) {
    print_usage(platform);
    return kExitStopped;
  }
  ClockSnapshot snapshot;
  if (const Verdict v = take_clock_snapshot(platform, snapshot); ends(platform, v)) {
    return v.exit_status();
  }
  const RunParameters parameters =
      build_run_parameters(arguments, invocation.typed_command, /*first=*/1);
  const std::string own_path = platform.own_path(arguments[0]);
  DataFile data_file{data_file_path_for(own_path, platform.traits()), {}};
  platform.print(snapshot.time_line);
  print_echo_line(platform, parameters);
  if (const Verdict v = check_year(snapshot); ends(platform, v)) return v.exit_status();
  // Without its own file it has no data file to trust, nor a program to
  // keep it from.
  if (own_path.empty()) {
    platform.print(
        halt_text("find this program's own file", "the system does not say which it is"));
    return kExitFailed;
  }

  // Output stays buffered while the lock is held: a stalled reader of it
  // must not hold up the next run.
  BootRecordLock lock(platform);
  if (const Verdict v = lock.acquire(data_file); ends(platform, v)) return v.exit_status();
  if (const Verdict v = locate_data_file(platform, own_path, data_file); ends(platform, v)) {
    return v.exit_status();
  }
  if (const Verdict v = lock.acquire_target(data_file); ends(platform, v)) return v.exit_status();
  BootRecord record;
  if (const Verdict v = load_boot_record(platform, data_file, record); ends(platform, v)) {
    return v.exit_status();
  }
  const Verdict decided = decide_run(parameters, snapshot, record);
  // A run inside the not-time range writes nothing: a later boot that day
  // still counts as the first.
  if (decided.outcome() != Verdict::Outcome::restricted) {
    if (const Verdict v = save_boot_record(platform, data_file, snapshot, record);
        ends(platform, v)) {
      return v.exit_status();
    }
  }
  lock.release();
  if (ends(platform, decided)) return decided.exit_status();

  std::unique_ptr<RunningCommand> command;
  if (const Verdict v = launch_command(platform, parameters.command_line,
                                       give_back_of(platform, data_file, record), command);
      !v.goes_on()) {
    give_the_day_back(platform, data_file, record);
    platform.print(v.text());
    return v.exit_status();
  }
  return command->wait();
}

}  // namespace weekrun
