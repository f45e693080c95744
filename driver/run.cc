#include "driver/run.h"

#include "common/run_parameters.h"
#include "conditions/condition_texts.h"
#include "conditions/run_conditions.h"
#include "conditions/year_check.h"
#include "driver/banner.h"
#include "driver/check.h"
#include "driver/clock_reading.h"
#include "launch/command_launcher.h"
#include "record/boot_session.h"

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

}  // namespace

int run(Platform& platform, const Invocation& invocation) {
  const std::vector<std::string>& arguments = invocation.arguments;
  if (int status = 0; answers_inquiry(platform, invocation, &status)) return status;
  print_banner(platform);
  // A line that is mistyped can never run its command: a failure, and no
  // boot counted.
  if (arguments.size() < 1 + kParametersNeeded) {  // the program first
    print_usage(platform);
    return kExitFailed;
  }
  LocalTime now;
  if (const Verdict v = read_local_time(platform, &now); ends(platform, v)) return v.exit_status();
  const ClockSnapshot snapshot = snapshot_of(now);
  const RunParameters parameters =
      build_run_parameters(arguments, invocation.typed_command, /*first=*/1);
  platform.print(snapshot.time_line);
  print_echo_line(platform, parameters);
  if (const Verdict v = check_year(snapshot); ends(platform, v)) return v.exit_status();
  JobLine line;
  if (const Verdict v = verdict_of(read_job_line(parameters, &line)); ends(platform, v)) {
    return v.exit_status();
  }

  // Output stays buffered while the lock is held: a stalled reader of it
  // must not hold up the next run.
  BootSession session(platform);
  if (const Verdict v = session.reach(arguments[0]); ends(platform, v)) return v.exit_status();
  const Decision decided = decide_run(line, snapshot, session.record());
  if (saves_the_boot(line, decided)) {
    if (const Verdict v = session.save(snapshot); ends(platform, v)) return v.exit_status();
  }
  session.release();
  if (const Verdict v = verdict_of(decided); ends(platform, v)) return v.exit_status();

  std::unique_ptr<RunningCommand> command;
  if (const Verdict v =
          launch_command(platform, parameters.command_line, session.put_back(), &command);
      !v.goes_on()) {
    session.give_the_day_back();
    platform.print(v.text());
    return v.exit_status();
  }
  return command->wait();
}

}  // namespace weekrun
