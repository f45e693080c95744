#include "driver/run.h"

#include "conditions/day_filter.h"
#include "conditions/not_time_window.h"
#include "conditions/number_parameter.h"
#include "driver/banner.h"
#include "driver/run_parameters.h"
#include "driver/windows_command_line.h"
#include "launch/command_launcher.h"
#include "record/boot_record.h"
#include "record/boot_record_lock.h"
#include "record/clock_snapshot.h"
#include "record/data_file.h"

namespace weekrun {
namespace {

constexpr int kStopped = 1;

// The argument vector, and the command as typed where the system keeps it.
struct Typed {
  std::vector<std::string> arguments;
  std::optional<std::string> command;
};

Typed typed_from(const Invocation& invocation) {
  if (!invocation.command_line) return {invocation.arguments, std::nullopt};
  WindowsCommandLine cut = cut_windows_command_line(*invocation.command_line);
  return {std::move(cut.arguments), std::move(cut.command_text)};
}

void print_echo_line(Console& console, const RunParameters& p) {
  console.print(p.day + ',' + p.number + ',' + p.not_time + ',' + p.command_line + '\n');
}

}  // namespace

int run(Platform& platform, const Invocation& invocation) {
  print_banner(platform);
  const Typed typed = typed_from(invocation);
  if (typed.arguments.size() < 4) {
    print_usage(platform);
    return kStopped;
  }
  ClockSnapshot snapshot;
  if (take_clock_snapshot(platform, snapshot) == Verdict::stop) return kStopped;
  const RunParameters parameters =
      build_run_parameters({typed.arguments.begin() + 1, typed.arguments.end()}, typed.command);
  const std::string own_path = platform.own_path(typed.arguments[0]);
  DataFile data_file{data_file_path_for(own_path), {}};
  platform.print(snapshot.time_line);
  print_echo_line(platform, parameters);
  if (check_year(snapshot, platform) == Verdict::stop) return kStopped;

  BootRecordLock lock(platform);
  if (lock.acquire(data_file.path) == Verdict::stop) return kStopped;
  if (locate_data_file(platform, own_path, data_file) == Verdict::stop) return kStopped;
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
  if (start_command(platform, parameters.command_line) == Verdict::stop) {
    // Nothing ran, so the day is tried again at the next boot.
    restore_boot_record(platform, data_file, record);
    return kCannotStart;
  }
  // A long command must not hold up the next boot's run.
  lock.release();
  return platform.wait_for_command();
}

}  // namespace weekrun
