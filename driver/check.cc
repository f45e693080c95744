/*
 * Answers the inquiry switches, chiefly --check, which tells what a job's line means and what a
 * boot would do, without starting the command. check_line reads the question, takes the clock's
 * time or the --at minute, then goes through a boot's steps on a DryRunPlatform: reach the record,
 * decide, save. The decision needs the record that reach found, and the search for the next boot
 * goes on with the same session. Lines are printed as they are found out, and the exit status
 * tells whether the boot would work, not whether it would run the job.
 */
#include "driver/check.h"

#include <algorithm>

#include "common/clock_snapshot.h"
#include "common/run_parameters.h"
#include "common/version.h"
#include "conditions/command_program.h"
#include "conditions/condition_texts.h"
#include "conditions/day_filter.h"
#include "conditions/local_minute.h"
#include "conditions/next_run.h"
#include "conditions/recorded_run.h"
#include "conditions/run_conditions.h"
#include "conditions/weekly_run.h"
#include "conditions/year_check.h"
#include "driver/banner.h"
#include "driver/clock_reading.h"
#include "launch/command_launcher.h"
#include "platform/dry_run_platform.h"
#include "record/boot_record.h"
#include "record/boot_session.h"
#include "record/file_names.h"

namespace weekrun {
namespace {

// A record's fields, a line's command and the names in a reason are
// anybody's bytes: none may steer the terminal.
std::string visible(const std::string& text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string shown;
  // Taken as unsigned, so that a byte from 0x80 up gives a table index of 8 to 15 and not a
  // negative one. An escape character, 0x1b, comes out as the four characters \x1b; a backslash in
  // the text stays as it is.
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

// 'sat jan 02 2027 20:27 CET'
std::string when(const LocalTime& t, const ClockPlace& place) {
  // The time goes through a snapshot so that it prints in the same form as a record. Where the
  // place has no zone name, the blank before it is left out too.
  return moment(snapshot_of(t)) + (place.zone.empty() ? "" : " " + visible(place.zone));
}

// 'in 1 day 3 h', 'in 40 min': the time that passes, a change of the
// clock's offset between them taken off.
std::string from_now(const LocalTime& now, const ClockPlace& here, const LocalTime& then,
                     const ClockPlace& there) {
  // Offsets are in minutes. From 01:30 to 03:30 across a change to summer time the wall clock
  // moves 120 minutes and the offset grows by 60, so 60 minutes pass.
  const long minutes = minutes_between(now, then) - (there.utc_offset - here.utc_offset);
  // 1640 minutes split into 1 day, 3 hours and 20 minutes. At most the two largest units are
  // printed, so this reads 'in 1 day 3 h' and the 20 minutes are dropped.
  const long days = minutes / (24 * 60), hours = minutes / 60 % 24, rest = minutes % 60;
  const auto count = [](long n, const char* one, const char* many) {
    return std::to_string(n) + ' ' + (n == 1 ? one : many);
  };
  std::string in = "in ";
  if (days > 0)
    return in + count(days, "day", "days") + (hours > 0 ? " " + count(hours, "h", "h") : "");
  if (hours > 0)
    return in + count(hours, "h", "h") + (rest > 0 ? " " + count(rest, "min", "min") : "");
  return in + count(rest, "min", "min");
}

std::string hh_mm(long hhmm) {
  // Gives two digits for 0 to 99, so 905 splits into 9 and 5 and prints as 09:05.
  const auto two = [](long n) { return std::string(1, char('0' + n / 10)) + char('0' + n % 10); };
  return two(hhmm / 100) + ":" + two(hhmm % 100);
}

std::string on_which_days(const std::string& day) {
  const std::string_view name = weekday_name(day);
  return name.empty() ? std::string("every day") : "on " + std::string(name) + "s";
}

std::string at_which_hours(const std::optional<NotTimeRange>& range) {
  if (!range) return "at any hour";
  // restricts holds no minute between equal ends, so such a line is described like one without a
  // range.
  if (range->start == range->end) return "at any hour (the range is empty)";
  std::string hours = "but not after " + hh_mm(range->start) + " and before " + hh_mm(range->end);
  if (range->start > range->end) hours += ", across midnight";
  return hours;
}

std::string meaning_of(const JobLine& line, const std::string& command_line) {
  // Returns before the hours are mentioned: read_job_line does not read the switch of a version
  // query, so there is no range to describe.
  if (line.count == BootCount::version) {
    return "Prints the version " + on_which_days(line.day) + " and runs nothing.\n";
  }
  std::string meaning = command_line.empty() ? std::string("Is a condition (no command is given)")
                                             : "Runs \"" + visible(command_line) + "\"";
  if (line.count == BootCount::once_a_week) {
    // Names the weekday the line's week starts on, so that "all" and "any" read as Monday here and
    // not as every day.
    meaning += " once a week, at the first boot on or after " +
               std::string(week_start_of(line.day)) + ", ";
  } else {
    meaning += " " + on_which_days(line.day) + ", ";
    meaning += line.count == BootCount::first_of_day ? "on the first boot of the day, "
                                                     : "at every boot, ";
  }
  meaning += at_which_hours(line.range) + ".\n";
  if (command_line.empty()) {
    meaning += "It ends with 0 when the job is due and with 1 when it is not.\n";
  }
  return meaning;
}

// A once-a-week line's record is its last run; any other line's is the
// last boot that counted, whether it ran the command or not.
std::string last_run_line(const BootSession& session, const JobLine& line, const DateFields& now) {
  const BootRecord& r = session.record();
  // A record that formats to nothing, or just like the default one, is taken as no run yet. This
  // comes before the date test, so that such a record is not reported as one that holds no date.
  if (format_boot_record(r, "").empty() ||
      format_boot_record(r, "\n") == format_boot_record(default_record(), "\n")) {
    return "No run is counted yet.\n";
  }
  if (!is_a_date(r)) {
    std::string fields;
    for (const std::string* field : fields_of(r)) {
      if (!field->empty()) fields += (fields.empty() ? "" : " ") + visible(*field);
    }
    return "The record " + visible(session.data_file().path) + " holds no date (" + fields +
           "): a boot counts it as no run.\n";
  }
  if (line.count != BootCount::once_a_week) return "The last counted boot: " + moment(r) + ".\n";
  // Only a once-a-week line gets this far. Its rule counts a run on a later day as this week's, so
  // a record ahead of the clock holds the job back; the other lines ask for the same day and are
  // not held by it.
  if (!is_later_than(r, now)) return "The last run: " + moment(r) + ".\n";
  return "The last run: " + moment(r) +
         ", later than now (the clock was set back?): a boot counts it as this week's run.\n";
}

// Said first where a boot as this account meets files another account owns
// (root's job checked by a user): the answer is this account's.
std::string whose_answer(Platform& platform, const DataFile& data_file) {
  const std::optional<std::uint64_t>& user = platform.traits().user;
  // Nothing is said where the platform gives no user number, for root (0), or where there is no
  // data file path to look at.
  if (!user || *user == 0 || data_file.path.empty()) return {};
  for (const std::string& name :
       {data_file.path, data_file.target, lock_name_for(data_file.path, platform.traits())}) {
    FileInfo info;
    // A name that cannot be inspected is passed over, as is a missing file or one without a known
    // owner: the sentence is printed only on an owner seen to differ, and the first such file is
    // enough.
    if (!platform.inspect(name, &info).is_ok()) continue;
    if (info.kind != FileInfo::Kind::missing && info.owner && *info.owner != *user) {
      return "This answers for a boot as this account, which does not own the job's files; "
             "--check as root (with sudo) answers for a boot as root.\n";
    }
  }
  return {};
}

std::string why_not(const Decision& decided, const DateFields& last_run) {
  switch (decided.rule) {
    case Decision::Rule::wrong_day:
      return "Not " + std::string(decided.weekday);
    case Decision::Rule::booted_earlier:
      return "booted earlier today at " + visible(last_run.hour) + ":" + visible(last_run.minute);
    case Decision::Rule::ran_this_week:
      return "it ran this week already, at " + moment(last_run);
    case Decision::Rule::inside_range:
      return "inside the hours it must not run";
    // check_line deals with run and version itself and does not ask for their reason.
    default:
      return {};
  }
}

// The first minute at or after `next` that comes on this system's clock and
// at which a boot runs the line; a change to summer time skips some.
std::optional<LocalTime> first_existing_run(Platform& platform, const JobLine& line,
                                            std::optional<LocalTime> next,
                                            const DateFields& last_run) {
  // Each round returns a minute or moves `next` past one gap in the clock. The bound of eight ends
  // the search even if the platform keeps answering that the minutes do not exist.
  for (int gaps = 0; next && gaps < 8; ++gaps) {
    if (platform.place_on_clock(*next).exists) return next;
    LocalTime after = *next;
    // Walks to the first minute after the gap, for at most one day of minutes. With 02:00 to 02:59
    // skipped, a run due at 02:30 moves to 03:00.
    for (int i = 0; i < 24 * 60 && !platform.place_on_clock(after).exists; ++i) {
      after = minute_after(after);
    }
    // The minute after the gap must be tested here, because next_run starts with the minute after
    // the one it is given and would pass over it.
    if (decide_run(line, snapshot_of(after), last_run).rule == Decision::Rule::run) return after;
    next = next_run(line, after, last_run);
  }
  return std::nullopt;
}

// Where now falls in the first pass of an hour the clock shows twice (the
// end of summer time), the minutes of that hour up to now come again: the
// first of them at which a boot runs the line, in its second pass.
std::optional<LocalTime> second_pass_run(Platform& platform, const JobLine& line,
                                         const LocalTime& now, const DateFields& last_run) {
  // Asks for the same wall time once as summer time and once as standard time; it comes twice when
  // both exist with different offsets. `t` is a copy, so the caller's own summer_time is kept.
  const auto repeated = [&platform](LocalTime t) {
    t.summer_time = 1;
    const ClockPlace first = platform.place_on_clock(t);
    t.summer_time = 0;
    const ClockPlace second = platform.place_on_clock(t);
    return first.exists && second.exists && first.utc_offset != second.utc_offset;
  };
  // In the second pass, or where the clock does not say which pass it is, no minute of the hour is
  // still to come again.
  if (now.summer_time != 1 || !repeated(now)) return std::nullopt;
  // The two hours before now, on its day, hold the repeated hour's start.
  const int now_minute = now.hour * 60 + now.minute;
  // With 02:00 to 02:59 shown twice and now at 02:40, the loop starts at 00:40, passes over the
  // minutes that come once and tries 02:00 first. It ends with now's own minute; later ones are
  // left to next_run.
  for (int m = std::max(0, now_minute - 120); m <= now_minute; ++m) {
    LocalTime t = now;
    t.hour = m / 60;
    t.minute = m % 60;
    t.second = 0;
    if (!repeated(t)) continue;
    // Marks the minute as the second pass, so that place_on_clock gives the later offset for the
    // returned time as well.
    t.summer_time = 0;
    if (decide_run(line, snapshot_of(t), last_run).rule == Decision::Rule::run) return t;
  }
  return std::nullopt;
}

// What becomes of the command's program: none where it is missing.
std::optional<std::string> missing_program(Platform& platform, const std::string& command_line,
                                           std::string* said) {
  const bool cmd = platform.traits().cmd_processor;
  const std::optional<std::string> program =
      cmd ? cmd_program_of(command_line) : program_of(command_line);
  // A line without a command is a condition: it has no program to miss, and nothing is put in
  // `said`.
  if (command_line.empty()) return std::nullopt;
  if (!program) {
    *said =
        "The shell runs the command line itself (a builtin or shell syntax): its program is "
        "not judged.\n";
    return std::nullopt;
  }
  std::string found;
  const Status looked = platform.find_program(*program, &found);
  if (looked.is_ok()) *said = "A boot would start " + visible(found) + ".\n";
  const std::string named = "the command's program " + visible(*program);
  // Closes the parenthesis that each of the messages below opens.
  const char* const counted = ", and the day would be counted)";
  switch (looked.code()) {
    case Status::Code::missing:
      return named +
             (cmd ? " is not there (cmd.exe would say it is not recognized"
                  : " is not there (the shell would end with 127") +
             counted;
    case Status::Code::denied:
      return named + " is not executable (the shell would end with 126" + counted;
    case Status::Code::not_regular:
      return named + " is a directory (the shell would end with 126" + counted;
    // Covers a program that was found and any other status: neither is reported as missing.
    default:
      return std::nullopt;
  }
}

// What --check is asked: the line, and the minute of --at where one is given.
struct Question {
  RunParameters parameters;
  JobLine line;
  std::optional<LocalTime> at;
};

// The line as typed after the switches; false, having said why and given
// the status in `status`, where it is too short or mistyped.
bool read_question(Platform& platform, const Invocation& invocation, Question* question,
                   int* status) {
  const std::vector<std::string>& arguments = invocation.arguments;
  // With --at the line starts two places later: 2 holds the switch, 3 its time and 4 the day.
  std::size_t first = 2;  // after the program and --check
  if (arguments.size() > 2 && arguments[2] == kAtOption) {
    LocalTime at;
    // An --at with nothing after it is read as an empty time, which read_local_minute turns down,
    // so it gets the same message as a mistyped one.
    const std::string given = arguments.size() > 3 ? arguments[3] : std::string();
    if (!read_local_minute(given, &at)) {
      platform.print("The time after " + std::string(kAtOption) +
                     " must be a local date and minute such as \"2027-01-11 08:00\", not \"" +
                     visible(given) + "\".\n");
      *status = kExitFailed;
      return false;
    }
    if (!platform.place_on_clock(at).exists) {
      platform.print("The time after " + std::string(kAtOption) + " is a minute this system's " +
                     "clock skips (a change to summer time): no boot comes then.\n");
      *status = kExitFailed;
      return false;
    }
    question->at = at;
    first = 4;
  }
  *status = kExitStopped;
  if (arguments.size() < first + kParametersNeeded) {
    print_usage(platform);
    return false;
  }
  // The text as typed starts later here: at the switch, or, after --at and
  // its time, at the day.
  std::optional<std::string> typed = invocation.typed_command;
  // The number of words skipped is first - 1, so that the typed text and the arguments move on by
  // the same amount and still name the same parameters.
  skip_words(&typed, first == 2 ? 1 : 3);
  question->parameters = build_run_parameters(arguments, typed, first);
  if (const Verdict wrong = verdict_of(read_job_line(question->parameters, &question->line));
      !wrong.goes_on()) {
    platform.print(wrong.text());
    return false;
  }
  return true;
}

// What the record says, where a boot's steps reach it; behind a lock this
// account may not take, it may still be read.
std::string record_seen(Platform& platform, const Verdict& reaching, const BootSession& session,
                        const std::string& argument_zero, const JobLine& line,
                        const DateFields& now) {
  if (reaching.goes_on()) return last_run_line(session, line, now);
  // A second session of its own, with the locks taken as granted, serves for reading alone. The
  // caller's session keeps its failure and still reports it; where this one cannot reach the
  // record either, nothing is printed.
  DryRunPlatform reading(platform, DryRunPlatform::Locks::granted);
  BootSession read_only(reading);
  return read_only.reach(argument_zero).goes_on() ? last_run_line(read_only, line, now)
                                                  : std::string();
}

// Where a boot now would not run the line: when the next one would, and
// whether that one's save and program would work.
// `failing`: why that boot would fail in its launch, a line of its own.
int predict_next_boot(Platform& platform, BootSession& session, const JobLine& line,
                      const LocalTime& now, const std::optional<std::string>& failing) {
  const BootRecord& last_run = session.record();
  std::optional<LocalTime> next =
      first_existing_run(platform, line, next_run(line, now, last_run), last_run);
  const ClockPlace here = platform.place_on_clock(now);
  // Real time, not the wall clock's, decides which comes first.
  const auto real_minutes = [&](const LocalTime& t) {
    // For now at 02:40 in the first pass and `t` at 02:10 in the second, the wall clock gives -30
    // minutes and the offset falls by 60, so `t` is 30 minutes ahead.
    return minutes_between(now, t) - (platform.place_on_clock(t).utc_offset - here.utc_offset);
  };
  if (const std::optional<LocalTime> again = second_pass_run(platform, line, now, last_run);
      again && (!next || real_minutes(*again) < real_minutes(*next))) {
    next = again;
  }
  // Finding no minute is no failure: nothing more is printed, and the check ends as one that
  // works.
  if (!next) return kExitWorks;
  const ClockPlace there = platform.place_on_clock(*next);
  platform.print("The next boot that would run it: the first at or after " + when(*next, there) +
                 ", " + from_now(now, here, *next, there) + ".\n");
  // That boot saves its run on what this one would have left.
  Verdict then = session.save(snapshot_of(*next));
  // A failing save is reported ahead of a failing launch, the order check_line keeps for a boot
  // now.
  if (then.goes_on() && failing) then = Verdict::failed(*failing);
  if (!then.goes_on()) {
    platform.print("That boot would fail: " + visible(std::string(then.line())) + "\n");
    return kExitFailed;
  }
  return kExitWorks;
}

// Why a boot could not start the command processor for the line, asked
// without starting it; none where it could.
std::optional<std::string> unstartable(Platform& platform, const std::string& command_line) {
  std::string processor;
  // may_start also names the processor, which the failure's text needs.
  const Status can = platform.may_start(command_line, &processor);
  if (can.is_ok()) return std::nullopt;
  return std::string(start_failure(processor, can).line());
}

}  // namespace

int check_line(Platform& platform, const Invocation& invocation) {
  Question question;
  if (int status = 0; !read_question(platform, invocation, &question, &status)) return status;
  const RunParameters& parameters = question.parameters;
  const JobLine& line = question.line;
  LocalTime now;
  // A given minute replaces the clock altogether: read_local_time is not called, so a clock that
  // cannot be read does not stop a check with --at.
  if (question.at) {
    now = *question.at;
  } else if (const Verdict v = read_local_time(platform, &now); !v.goes_on()) {
    platform.print(v.text());
    return v.exit_status();
  }
  const ClockSnapshot snapshot = snapshot_of(now);
  platform.print(meaning_of(line, parameters.command_line));
  const std::string when_now = when(now, platform.place_on_clock(now));
  const std::string boot_now =
      question.at ? "A boot at " + when_now : "A boot now (" + when_now + ")";
  // Judged before a session is opened, so the record is not looked at under such a clock. It is an
  // answer and not a failure of the check, hence kExitWorks.
  if (!check_year(snapshot).goes_on()) {
    platform.print(boot_now +
                   " would not run it: the computer's clock has an incorrect year, before " +
                   std::to_string(kFirstYear) + ".\n");
    return kExitWorks;
  }

  // The boot's own steps, on a platform that writes nothing.
  DryRunPlatform dry(platform);
  // The session works through `dry`, while the answers are printed on the real platform.
  BootSession session(dry);
  Verdict reaching = session.reach(invocation.arguments[0]);
  platform.print(whose_answer(platform, session.data_file()));
  platform.print(record_seen(platform, reaching, session, invocation.arguments[0], line, snapshot));
  const Decision decided = decide_run(line, snapshot, session.record());
  // `reaching` takes over the save's verdict, so the one test below covers both steps. After a
  // failed reach no save is tried, and the decision made above is not used, as that test returns
  // first.
  if (reaching.goes_on() && saves_the_boot(line, decided)) reaching = session.save(snapshot);
  if (!reaching.goes_on()) {
    platform.print(boot_now + " would fail: " + visible(std::string(reaching.line())) + "\n");
    return kExitFailed;
  }
  for (const std::string& lock : dry.untold()) {
    platform.print("A boot will try to make the lock " + visible(lock) +
                   " private, on a volume where only that try tells whether it keeps modes: "
                   "it may fail there.\n");
  }
  std::string program_said;
  // Both launch questions are asked whatever was decided: a boot that runs the line fails on them
  // now, and for one that does not they are handed on to the prediction of the next.
  const std::optional<std::string> not_started = unstartable(platform, parameters.command_line);
  const std::optional<std::string> missing =
      missing_program(platform, parameters.command_line, &program_said);
  platform.print(program_said);

  const bool condition_only = parameters.command_line.empty();
  switch (decided.rule) {
    case Decision::Rule::run:
      // The processor comes before the program: if it cannot be started, it never gets to look for
      // the command.
      if (not_started) {
        platform.print(boot_now + " would fail: " + visible(*not_started) + "\n");
        return kExitFailed;
      }
      if (missing) {
        // Printed as it is, since missing_program has already made the program's name visible.
        platform.print(boot_now + " would fail: " + *missing + ".\n");
        return kExitFailed;
      }
      platform.print(boot_now +
                     (condition_only ? " would end with 0: it is due.\n" : " would run it.\n"));
      return kExitWorks;
    // Ends here without a prediction, as next_run finds no minute for a version query.
    case Decision::Rule::version:
      platform.print(boot_now + " would print the version and run nothing.\n");
      return kExitWorks;
    default:
      break;
  }
  platform.print(boot_now + (condition_only ? " would end with 1: " : " would not run it: ") +
                 why_not(decided, session.record()) + ".\n");
  // Here the reason becomes a line of its own, so missing_program's text gets the full stop it
  // lacks; above it stood inside a longer sentence. A processor that cannot start again goes
  // first.
  return predict_next_boot(platform, session, line, now,
                           not_started ? not_started
                           : missing   ? std::optional<std::string>(*missing + ".")
                                       : std::nullopt);
}

bool answers_inquiry(Platform& platform, const Invocation& invocation, int* status) {
  const std::vector<std::string>& arguments = invocation.arguments;
  // --check takes the job's line after it, so more arguments are allowed. The other two switches
  // must stand alone: with anything after them the answer is false and `status` is left untouched.
  if (arguments.size() > 1 && arguments[1] == kCheckOption) {
    *status = check_line(platform, invocation);
    return true;
  }
  if (arguments.size() == 2 && arguments[1] == kVersionOption) {
    *status = print_version(platform);
    return true;
  }
  if (arguments.size() == 2 && arguments[1] == kHelpOption) {
    *status = print_help(platform);
    return true;
  }
  return false;
}

int print_version(Platform& platform) {
  platform.print("WEEKRUN version " WEEKRUN_VERSION "\n");
  return kExitWorks;
}

int print_help(Platform& platform) {
  // The numbers in the help come from the constants the program ends with, so the two cannot drift
  // apart.
  const std::string stopped = std::to_string(kExitStopped), failed = std::to_string(kExitFailed);
  platform.print(
      "Usage: weekrun [--quiet] day number /n_time-time [program [arguments...]]\n"
      "       weekrun --check [--at 'YYYY-MM-DD HH:MM'] day number /n_time-time\n"
      "               [program [arguments...]]\n"
      "       weekrun --version | --help\n"
      "\n"
      "Runs the program at this boot only when all three hold:\n"
      "  day          today's weekday (" +
      weekday_parameters() +
      "), or all or any\n"
      "  number       0: at every boot; 1: only at the first boot of the day;\n"
      "               w: once a week, at the first boot on or after the day\n"
      "               (all and any: Monday); v prints the version instead\n"
      "  /nHHMM-HHMM  not after the first time and before the second (across\n"
      "               midnight when the first is later); /none: at any hour\n"
      "Without a program it runs nothing and ends with 0 when due: a condition.\n"
      "\n"
      "  --quiet      print only why the program does not run, or WEEKRUN fails,\n"
      "               on one line (for service managers and logs)\n"
      "  --check      what the line means, what its record holds, what a boot now\n"
      "               would do and when one would next run it; changes nothing\n"
      "  --at TIME    after --check: a boot at that local minute instead of now\n"
      "  --version    the version\n"
      "\n"
      "Exit status: the program's own when it ran; " +
      stopped + " when it is not due now; " + failed +
      "\n"
      "for a mistyped line (which counts no boot) or when WEEKRUN cannot do its\n"
      "own work (its data file, its lock, the clock).\n"
      "\n"
      "The data file lies beside the program, named after it with the extension\n" +
      std::string(kDataExtension) + " (weekrun" + kDataExtension +
      "); a link under another name keeps a data file of its own.\n"
      "More: man weekrun, or README.txt beside weekrun.exe on Windows; the\n"
      "examples are in /usr/share/doc/weekrun/examples with the Debian package,\n"
      "examples/ in the source, the archives and the Windows zip.\n");
  return kExitWorks;
}

}  // namespace weekrun
