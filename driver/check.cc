#include "driver/check.h"

#include "common/run_parameters.h"
#include "conditions/day_filter.h"
#include "conditions/not_time_window.h"
#include "conditions/number_parameter.h"
#include "conditions/run_conditions.h"
#include "conditions/year_check.h"
#include "driver/banner.h"
#include "driver/clock_reading.h"
#include "record/boot_record.h"
#include "record/data_file.h"
#include "record/file_names.h"

namespace weekrun {
namespace {

constexpr const char* kDayNames[][2] = {
    {"mon", "Mondays"}, {"tue", "Tuesdays"},  {"wed", "Wednesdays"}, {"thu", "Thursdays"},
    {"fri", "Fridays"}, {"sat", "Saturdays"}, {"sun", "Sundays"},
};

std::string on_which_days(const std::string& day) {
  for (const auto& name : kDayNames) {
    if (day == name[0]) return std::string("on ") + name[1];
  }
  return "every day";
}

std::string hh_mm(std::string_view hhmm) {
  return std::string(hhmm.substr(0, 2)) + ":" + std::string(hhmm.substr(2, 2));
}

// The switch has been judged valid: "/none" or "/nHHMM-HHMM".
std::string at_which_hours(const std::string& not_time) {
  if (not_time == "/none") return "at any hour";
  const std::string_view first = std::string_view(not_time).substr(2, 4);
  const std::string_view second = std::string_view(not_time).substr(7, 4);
  if (first == second) return "at any hour (the range is empty)";
  std::string hours = "but not after " + hh_mm(first) + " and before " + hh_mm(second);
  if (first > second) hours += ", across midnight";
  return hours;
}

// "Not Monday" from the day filter's own text.
std::string reason_of(const Verdict& decided, const BootRecord& last_run) {
  switch (decided.outcome()) {
    case Verdict::Outcome::not_due:
      if (decided.text().find("booted earlier") != std::string::npos) {
        return "booted earlier today at " + last_run.hour + ":" + last_run.minute;
      }
      return decided.text().substr(1, decided.text().find(',') - 1);
    case Verdict::Outcome::restricted:
      return "inside the hours it must not run";
    default:
      return "";
  }
}

}  // namespace

int check_line(Platform& platform, const Invocation& invocation) {
  const std::vector<std::string>& arguments = invocation.arguments;
  if (arguments.size() < 5) {  // the program, --check, and three parameters
    print_usage(platform);
    return kExitStopped;
  }
  // The text as typed starts one parameter later here: at the switch.
  std::optional<std::string> typed = invocation.typed_command;
  if (typed) {
    const std::size_t end = typed->find_first_of(" \t");
    const std::size_t next = end == std::string::npos ? end : typed->find_first_not_of(" \t", end);
    typed = next == std::string::npos ? std::string() : typed->substr(next);
  }
  const RunParameters parameters = build_run_parameters(arguments, typed, /*first=*/2);
  // Every parameter is judged, whatever today is: as on a day it names.
  if (const Verdict day = check_day(parameters.day, parameters.day); !day.goes_on()) {
    platform.print(day.text());
    return kExitStopped;
  }
  if (const Verdict number = check_number(parameters.number, {}, {});
      number.outcome() == Verdict::Outcome::rejected && parameters.number != "v") {
    platform.print(number.text());
    return kExitStopped;
  }
  ClockSnapshot snapshot;
  if (const Verdict v = take_clock_snapshot(platform, snapshot); !v.goes_on()) {
    platform.print(v.text());
    return v.exit_status();
  }
  if (const Verdict v = check_not_time(parameters, snapshot);
      v.outcome() == Verdict::Outcome::rejected) {
    platform.print(v.text());
    return kExitStopped;
  }

  std::string meaning = parameters.command_line.empty()
                            ? std::string("Runs nothing (no command is given)")
                            : "Runs \"" + parameters.command_line + "\"";
  meaning += " " + on_which_days(parameters.day) + ", ";
  meaning += parameters.number == "1" ? "on the first boot of the day, " : "at every boot, ";
  meaning += at_which_hours(parameters.not_time) + ".\n";
  if (parameters.number == "v") {
    meaning = "Prints the version " + on_which_days(parameters.day) + " and runs nothing.\n";
  }
  platform.print(meaning);

  const std::string now = "A boot now (" + snapshot.time_line.substr(0, 16) + ")";
  if (const Verdict year = check_year(snapshot); !year.goes_on()) {
    platform.print(now + " would stop: the computer's clock has an incorrect year.\n");
    return 0;
  }
  // The record as a boot would read it, read and nothing more.
  const std::string own_path = platform.own_path(arguments[0]);
  DataFile data_file{data_file_path_for(own_path, platform.traits()), {}};
  BootRecord last_run;
  bool found = false;
  Verdict read = own_path.empty() ? Verdict::failed("its own file cannot be told")
                                  : locate_data_file(platform, own_path, data_file);
  if (read.goes_on()) read = peek_boot_record(platform, data_file, last_run, found);
  if (!read.goes_on()) {
    std::string reason = read.text();
    while (!reason.empty() && (reason.front() == '\n' || reason.front() == ' ')) reason.erase(0, 1);
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == ' ')) reason.pop_back();
    platform.print(now + " would fail: " + reason + "\n");
    return 0;
  }
  const Verdict decided = decide_run(parameters, snapshot, last_run);
  if (decided.outcome() == Verdict::Outcome::rejected) {  // the line is valid: the version query
    platform.print(now + " would print the version and run nothing.\n");
  } else if (decided.goes_on()) {
    platform.print(now + " would run it" + (found ? "" : " (no boot is counted yet)") + ".\n");
  } else {
    platform.print(now + " would not run it: " + reason_of(decided, last_run) + ".\n");
  }
  return 0;
}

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
  return false;
}

int print_version(Platform& platform) {
  platform.print("WEEKRUN version 1.02\n");
  return 0;
}

}  // namespace weekrun
