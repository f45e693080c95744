/*
 * Answers --check, --version and --help in place of a run. The last two print fixed texts; a check
 * parses the line, reads the clock once and then follows a boot's own route to the record, with
 * JudgedSteps where the boot has TakenSteps. The record it finds feeds both the decision and the
 * search for the next run. The small helpers turn the line, the record and the decision into
 * sentences.
 */
#include "driver/check.h"

#include "common/clock_snapshot.h"
#include "common/run_parameters.h"
#include "common/version.h"
#include "conditions/condition_texts.h"
#include "conditions/day_filter.h"
#include "conditions/next_run.h"
#include "conditions/run_conditions.h"
#include "conditions/year_check.h"
#include "driver/banner.h"
#include "driver/clock_reading.h"
#include "driver/record_steps.h"
#include "record/boot_record.h"
#include "record/boot_record_lock.h"

namespace weekrun {
namespace {

// Also the status when the job is not due: a check tells whether a boot would work, not whether it
// would run the command.
constexpr int kExitWorks = 0;

// A record's fields are anybody's bytes: none may steer the terminal.
std::string visible(const std::string& text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string shown;
  // Unsigned, so that bytes from 80h up still give table indexes of 0 to 15. The byte 1bh is shown
  // as \x1b: 1bh >> 4 is 1, and 1bh & 0xf is 11, the digit b.
  for (unsigned char c : text) {
    if (c >= 0x20 && c < 0x7f) {
      shown += static_cast<char>(c);
    } else {
      shown += "\\x";
      shown += kHex[c >> 4];
      shown += kHex[c & 0xf];
    }
  }
  return shown;
}

// 'mon jan 04 2027 07:30'
std::string moment(const DateFields& t) {
  return visible(t.day_name) + ' ' + visible(t.month) + ' ' + visible(t.date) + ' ' +
         visible(t.year) + ' ' + visible(t.hour) + ':' + visible(t.minute);
}

// Puts back the leading zeros a number loses: 905 splits into 9 and 5 and gives "09:05". Each half
// must lie in 0 to 99, or the characters made from it are not digits.
std::string hh_mm(long hhmm) {
  const auto two = [](long n) { return std::string(1, char('0' + n / 10)) + char('0' + n % 10); };
  return two(hhmm / 100) + ":" + two(hhmm % 100);
}

std::string on_which_days(const std::string& day) {
  // An empty name means that the line is not tied to one weekday.
  const std::string_view name = weekday_name(day);
  return name.empty() ? std::string("every day") : "on " + std::string(name) + "s";
}

// No range means no limit. A start later than the end wraps: 2200 and 600 give "but not after
// 22:00 and before 06:00, across midnight". Equal times are caught first, as they shut out no
// hour.
std::string at_which_hours(const std::optional<NotTimeRange>& range) {
  if (!range) return "at any hour";
  if (range->start == range->end) return "at any hour (the range is empty)";
  std::string hours = "but not after " + hh_mm(range->start) + " and before " + hh_mm(range->end);
  if (range->start > range->end) hours += ", across midnight";
  return hours;
}

std::string meaning_of(const JobLine& line, const std::string& command_line) {
  // Returns early because a version line launches nothing, so its hours and command would mislead
  // here.
  if (line.count == BootCount::version) {
    return "Prints the version " + on_which_days(line.day) + " and runs nothing.\n";
  }
  std::string meaning = command_line.empty() ? std::string("Is a condition (no command is given)")
                                             : "Runs \"" + command_line + "\"";
  meaning += " " + on_which_days(line.day) + ", ";
  meaning +=
      line.count == BootCount::first_of_day ? "on the first boot of the day, " : "at every boot, ";
  meaning += at_which_hours(line.range) + ".\n";
  if (command_line.empty()) {
    meaning += "It ends with 0 when the job is due and with 1 when it is not.\n";
  }
  return meaning;
}

std::string last_run_line(const ReachedRecord& reached) {
  const BootRecord& r = reached.record;
  // A record may exist without a counted run: its fields can all be empty, or it can still hold
  // the default values. Comparing the formatted texts covers every field that format_boot_record
  // writes.
  const bool none = !reached.found ||
                    (r.day_name + r.date + r.month + r.hour + r.minute + r.year).empty() ||
                    format_boot_record(r, "\n") == format_boot_record(default_record(), "\n");
  if (none) return "No run is counted yet.\n";
  return "The last counted run: " + moment(r) + ".\n";
}

// Expects a decision against running; check_line has already returned for run and version, so the
// empty default text is not reached from there.
std::string why_not(const Decision& decided, const DateFields& last_run) {
  switch (decided.rule) {
    case Decision::Rule::wrong_day:
      return "Not " + std::string(decided.weekday);
    case Decision::Rule::booted_earlier:
      return "booted earlier today at " + visible(last_run.hour) + ":" + visible(last_run.minute);
    case Decision::Rule::inside_range:
      return "inside the hours it must not run";
    default:
      return {};
  }
}

// A failure's one-line reason without the blank lines around it.
std::string one_line(std::string reason) {
  while (!reason.empty() && (reason.front() == '\n' || reason.front() == ' ')) reason.erase(0, 1);
  while (!reason.empty() && (reason.back() == '\n' || reason.back() == ' ')) reason.pop_back();
  // Blanks and newlines inside the text stay. A text of nothing else ends up empty, as both loops
  // test for that before looking at an end.
  return reason;
}

}  // namespace

// The order matters: the line is judged before the clock is read, and its meaning is printed
// before the year and the record are looked at, so a later failure still leaves the user that
// explanation.
int check_line(Platform& platform, const Invocation& invocation) {
  const std::vector<std::string>& arguments = invocation.arguments;
  if (arguments.size() < 5) {  // the program, --check, and three parameters
    print_usage(platform);
    return kExitStopped;
  }
  // The text as typed starts one parameter later here: at the switch.
  std::optional<std::string> typed = invocation.typed_command;
  if (typed) {
    // Drops the first word, which is the not-time parameter: "/none chkdsk c:" has end 5 and next
    // 6, leaving "chkdsk c:". With "/none" alone, or only blanks after it, the result is an empty
    // command, not an absent one.
    const std::size_t end = typed->find_first_of(" \t");
    const std::size_t next = end == std::string::npos ? end : typed->find_first_not_of(" \t", end);
    typed = next == std::string::npos ? std::string() : typed->substr(next);
  }
  // Element 0 is the program and element 1 is --check, so the day is element 2; a run passes 1.
  const RunParameters parameters = build_run_parameters(arguments, typed, /*first=*/2);
  JobLine line;
  if (const Verdict wrong = verdict_of(read_job_line(parameters, line)); !wrong.goes_on()) {
    platform.print(wrong.text());
    return kExitStopped;
  }
  LocalTime now;
  if (const Verdict v = read_local_time(platform, now); !v.goes_on()) {
    platform.print(v.text());
    return v.exit_status();
  }
  // This one reading serves the year check, the decision and the next run, so they cannot disagree
  // if midnight passes meanwhile.
  const ClockSnapshot snapshot = snapshot_of(now);
  platform.print(meaning_of(line, parameters.command_line));

  const std::string boot_now = "A boot now (" + snapshot.time_line.substr(0, 16) + ")";
  // An early year is an answer, not a failure, and it ends the check before the record is reached,
  // as it does in a boot.
  if (!check_year(snapshot).goes_on()) {
    platform.print(boot_now +
                   " would not run it: the computer's clock has an incorrect year, before "
                   "1991.\n");
    return kExitWorks;
  }
  // The boot's own steps, each judged and none taken.
  JudgedSteps steps(platform);
  ReachedRecord reached;
  Verdict reaching = reach_record(platform, steps, arguments[0], reached);
  if (reaching.goes_on()) platform.print(last_run_line(reached));
  // Also computed when the record was not reached; the result is then dropped, because the failure
  // below returns first.
  const Decision decided = decide_run(line, snapshot, reached.record);
  if (reaching.goes_on()) {
    // Inside the not-time range write_decision saves nothing, so a record that could not be
    // written is no failure then.
    reaching = write_decision(steps, reached, snapshot, decided);
  }
  if (!reaching.goes_on()) {
    platform.print(boot_now + " would fail: " + one_line(reaching.text()) + "\n");
    return kExitFailed;
  }

  switch (decided.rule) {
    case Decision::Rule::run:
      platform.print(boot_now + (parameters.command_line.empty() ? " would end with 0: it is due.\n"
                                                                 : " would run it.\n"));
      return kExitWorks;
    case Decision::Rule::version:
      platform.print(boot_now + " would print the version and run nothing.\n");
      return kExitWorks;
    default:
      break;
  }
  platform.print(boot_now +
                 (parameters.command_line.empty() ? " would end with 1: " : " would not run it: ") +
                 why_not(decided, reached.record) + ".\n");
  // When next_run finds no such time, the reason above stands alone.
  if (const std::optional<LocalTime> next = next_run(line, now, reached.record)) {
    platform.print("The next boot that would run it: the first at or after " +
                   moment(snapshot_of(*next)) + ".\n");
  }
  return kExitWorks;
}

// Sets status only when it returns true. --check takes whatever follows it, but --version and
// --help must stand alone: with more parameters they fall through to a run, which reads them as
// the day.
bool answers_inquiry(Platform& platform, const Invocation& invocation, int& status) {
  const std::vector<std::string>& arguments = invocation.arguments;
  if (arguments.size() > 1 && arguments[1] == kCheckOption) {
    status = check_line(platform, invocation);
    return true;
  }
  if (arguments.size() == 2 && arguments[1] == kVersionOption) {
    status = print_version(platform);
    return true;
  }
  if (arguments.size() == 2 && arguments[1] == kHelpOption) {
    status = print_help(platform);
    return true;
  }
  return false;
}

// Called without the banner, so the output is this single line.
int print_version(Platform& platform) {
  platform.print("WEEKRUN version " WEEKRUN_VERSION "\n");
  return 0;
}

// The exit statuses listed are a run's. A check differs: it gives 1, not 255, for a mistyped line.
int print_help(Platform& platform) {
  platform.print(
      "Usage: weekrun day number /n_time-time [program [arguments...]]\n"
      "       weekrun --check day number /n_time-time [program [arguments...]]\n"
      "       weekrun --version | --help\n"
      "\n"
      "Runs the program at this boot only when all three hold:\n"
      "  day          today's weekday (mon tue wed thu fri sat sun), or all or any\n"
      "  number       0: at every boot; 1: only at the first boot of the day\n"
      "               (v prints the version instead)\n"
      "  /nHHMM-HHMM  not after the first time and before the second (across\n"
      "               midnight when the first is later); /none: at any hour\n"
      "Without a program it runs nothing and ends with 0 when due: a condition.\n"
      "\n"
      "  --check      what the line means, the last counted run, what a boot now\n"
      "               would do and when one would next run it; changes nothing\n"
      "  --version    the version\n"
      "\n"
      "Exit status: the program's own when it ran; 1 when it is not due now; 255\n"
      "for a mistyped line (which counts no boot) or when WEEKRUN cannot do its\n"
      "own work (its data file, its lock, the clock).\n"
      "\n"
      "The data file lies beside the program, named after it with the extension\n"
      ".DAT (weekrun.DAT); a link under another name keeps a data file of its own.\n"
      "More: man weekrun (README-windows.txt on Windows); the examples are in\n"
      "/usr/share/doc/weekrun/examples with the package, examples/ in the source.\n");
  return 0;
}

}  // namespace weekrun
