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

std::string echo_line(const RunParameters& p) {
  return p.day + ',' + p.number + ',' + p.not_time + ',' + p.command_line + '\n';
}

// The text on one line: each line end, with the blanks around it, one
// blank; none at either end. Blanks within a line stay as they are.
std::string one_line(std::string_view text) {
  std::string line;
  bool line_start = true;
  for (char c : text) {
    if (c == '\n' || c == '\r') {
      while (!line.empty() && line.back() == ' ') line.pop_back();
      line_start = true;
      continue;
    }
    if (line_start && c == ' ') continue;
    if (line_start && !line.empty()) line += ' ';
    line_start = false;
    line += c;
  }
  while (!line.empty() && line.back() == ' ') line.pop_back();
  line += '\n';
  return line;
}

// What a boot prints: all of it, or with --quiet only why it stops.
class Voice final : public Console {
 public:
  Voice(Console& console, bool quiet) : console_(console), quiet_(quiet) {}
  // The banner, the time and echo lines, the notices.
  void print(std::string_view text) override {
    if (!quiet_) console_.print(text);
  }
  // Prints what the step has to say; tells whether the run ends there.
  bool ends(const Verdict& verdict) {
    if (!quiet_) {
      console_.print(verdict.text());
    } else if (!verdict.goes_on()) {
      console_.print(one_line(verdict.line()));
    }
    return !verdict.goes_on();
  }

 private:
  Console& console_;
  bool quiet_;
};

}  // namespace

int run(Platform& platform, const Invocation& invocation) {
  if (int status = 0; answers_inquiry(platform, invocation, &status)) return status;
  const std::vector<std::string>& arguments = invocation.arguments;
  const bool quiet = arguments.size() > 1 && arguments[1] == kQuietOption;
  const std::size_t first = quiet ? 2 : 1;  // the program, and the switch
  Voice voice(platform, quiet);
  print_banner(voice);
  // A line that is mistyped can never run its command: a failure, and no
  // boot counted.
  if (arguments.size() < first + kParametersNeeded) {
    if (quiet) {
      platform.print(std::string(kUsageFirstLine) + "\n");
    } else {
      print_usage(platform);
    }
    return kExitFailed;
  }
  LocalTime now;
  if (const Verdict v = read_local_time(platform, &now); voice.ends(v)) return v.exit_status();
  const ClockSnapshot snapshot = snapshot_of(now);
  // Quiet, the text as typed starts one parameter later: at the switch.
  std::optional<std::string> typed = invocation.typed_command;
  if (quiet) skip_words(&typed, 1);
  const RunParameters parameters = build_run_parameters(arguments, typed, first);
  voice.print(snapshot.time_line);
  voice.print(echo_line(parameters));
  if (const Verdict v = check_year(snapshot); voice.ends(v)) return v.exit_status();
  JobLine line;
  if (const Verdict v = verdict_of(read_job_line(parameters, &line)); voice.ends(v)) {
    return v.exit_status();
  }

  // Output stays buffered while the lock is held: a stalled reader of it
  // must not hold up the next run.
  BootSession session(platform);
  if (const Verdict v = session.reach(arguments[0]); voice.ends(v)) return v.exit_status();
  const Decision decided = decide_run(line, snapshot, session.record());
  if (saves_the_boot(line, decided)) {
    if (const Verdict v = session.save(snapshot); voice.ends(v)) return v.exit_status();
  }
  session.release();
  if (const Verdict v = verdict_of(decided); voice.ends(v)) return v.exit_status();

  std::unique_ptr<RunningCommand> command;
  if (const Verdict v =
          launch_command(platform, parameters.command_line, session.put_back(), &command);
      !v.goes_on()) {
    session.give_the_day_back();
    voice.ends(v);
    return v.exit_status();
  }
  return command->wait();
}

}  // namespace weekrun
