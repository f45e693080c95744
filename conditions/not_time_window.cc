#include "conditions/not_time_window.h"

#include "common/text.h"

namespace weekrun {
namespace {

constexpr char kExample[] = "\n start with a `/n', followed by two, four digit times";
constexpr char kMilitaryTime[] =
    "\n in military time, seperated by a dash, eg., `/n0900-1400'\n\n";

void print_not_time_text(Console& console) {
  console.print("\n\n Invalid NOT-TIME Switch.  A valid not-time switch must");
  console.print(kExample);
  console.print(kMilitaryTime);
}

// The digit text differs from the time text only by the "kin" of its last line.
void print_time_text(Console& console, bool for_a_digit = false) {
  console.print("\n\n Invalid TIME parameter.  A valid parameter must");
  console.print(kExample);
  console.print(for_a_digit ? "\n kin military time, seperated by a dash, eg., `/n0900-1400'\n\n"
                            : kMilitaryTime);
}

bool within(const std::string& field, long highest) {
  const long value = decimal_value(field);
  return value >= 0 && value <= highest;
}

// Both ends open. A first time later than the second names a range across
// midnight: /n2200-0700 holds from 22:01 through 06:59.
bool restricts(const NotTimeWindow& w) {
  if (w.start <= w.end) return w.start < w.now && w.now < w.end;
  return w.now > w.start || w.now < w.end;
}

long hhmm(const std::string& hour, const std::string& minute) {
  return decimal_value(hour) * 100 + decimal_value(minute);
}

}  // namespace

bool is_digit_text(const std::string& text, Console& console) {
  if (text.size() == 1 && text[0] >= '0' && text[0] <= '9') return true;
  print_time_text(console, /*for_a_digit=*/true);
  return false;
}

Verdict check_not_time(const RunParameters& parameters, const ClockSnapshot& snapshot,
                       const BootRecord& record, const DataFile& data_file,
                       Platform& platform) {
  if (parameters.switch_prefix != "/n") {
    print_not_time_text(platform);
    return Verdict::stop;
  }
  if (parameters.not_time == "/none") return Verdict::go_on;
  if (parameters.not_time_length != 11 || parameters.dash != "-") {
    print_not_time_text(platform);
    return Verdict::stop;
  }
  for (std::size_t position : {2, 3, 4, 5, 7, 8, 9, 10}) {
    if (!is_digit_text(parameters.not_time.substr(position, 1), platform)) return Verdict::stop;
  }
  if (!within(parameters.start_hour, 23) || !within(parameters.start_minute, 59) ||
      !within(parameters.end_hour, 23) || !within(parameters.end_minute, 59)) {
    print_time_text(platform);
    return Verdict::stop;
  }

  NotTimeWindow window;
  window.start = hhmm(parameters.start_hour, parameters.start_minute);
  window.end = hhmm(parameters.end_hour, parameters.end_minute);
  window.now = hhmm(snapshot.hour, snapshot.minute);
  if (!restricts(window)) return Verdict::go_on;

  if (restore_boot_record(platform, data_file, record) == Verdict::stop) {
    return Verdict::stop;
  }
  platform.print("\n\n In restricted time range.  Continue normal boot.\n");
  return Verdict::stop;
}

}  // namespace weekrun
