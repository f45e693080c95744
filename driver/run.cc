#include "driver/run.h"

#include "conditions/day_filter.h"
#include "conditions/not_time_window.h"
#include "conditions/number_parameter.h"
#include "driver/banner.h"
#include "driver/run_parameters.h"
#include "launch/command_launcher.h"
#include "record/boot_record.h"
#include "record/boot_record_lock.h"
#include "record/clock_snapshot.h"

namespace weekrun {
namespace {

constexpr int kStopped = 1;

void print_echo_line(Console& console, const RunParameters& p) {
  console.print(p.day + ',' + p.number + ',' + p.not_time + ',' + p.command_line + '\n');
}

}  // namespace

int run(Platform& platform, const std::vector<std::string>& arguments) {
  print_banner(platform);
  if (arguments.size() < 4) {
    print_usage(platform);
    return kStopped;
  }
  ClockSnapshot snapshot;
  if (take_clock_snapshot(platform, snapshot) == Verdict::stop) return kStopped;
  const RunParameters parameters = build_run_parameters(
      {arguments.begin() + 1, arguments.end()},
      platform.names_ignore_case() ? CommandCase::lower : CommandCase::keep);
  const std::string data_file = data_file_path_for(platform.own_path(arguments[0]));
  platform.print(snapshot.time_line);
  print_echo_line(platform, parameters);
  if (check_year(snapshot, platform) == Verdict::stop) return kStopped;

  BootRecordLock lock(platform);
  if (lock.acquire(data_file) == Verdict::stop) return kStopped;
  BootRecord record;
  if (load_boot_record(platform, data_file, record) == Verdict::stop) return kStopped;
  if (save_boot_record(platform, data_file, snapshot) == Verdict::stop) return kStopped;
  if (check_day(parameters.day, snapshot.day_name, platform) == Verdict::stop) return kStopped;
  if (check_number(parameters.number, record, snapshot, platform) == Verdict::stop) {
    return kStopped;
  }
  if (check_not_time(parameters, snapshot, record, data_file, platform) == Verdict::stop) {
    return kStopped;
  }
  // A long command must not hold up the next boot's run.
  lock.release();
  return launch_command(platform, parameters.command_line);
}

}  // namespace weekrun
