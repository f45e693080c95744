#include "conditions/not_time_window.h"

#include "common/text.h"

namespace weekrun {
namespace {

constexpr char kExample[] = "\n start with a `/n', followed by two, four digit times";
constexpr char kMilitaryTime[] = "\n in military time, seperated by a dash, eg., `/n0900-1400'\n\n";

Verdict not_time_text() {
  return Verdict::rejected(
      std::string("\n\n Invalid NOT-TIME Switch.  A valid not-time switch must") + kExample +
      kMilitaryTime);
}

// The digit text differs from the time text only by the "kin" of its last line.
Verdict time_text(bool for_a_digit = false) {
  return Verdict::rejected(
      std::string("\n\n Invalid TIME parameter.  A valid parameter must") + kExample +
      (for_a_digit ? "\n kin military time, seperated by a dash, eg., `/n0900-1400'\n\n"
                   : kMilitaryTime));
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

bool is_digit_text(const std::string& text) {
  return text.size() == 1 && text[0] >= '0' && text[0] <= '9';
}

Verdict check_not_time(const RunParameters& parameters, const ClockSnapshot& snapshot) {
  if (parameters.switch_prefix != "/n") return not_time_text();
  if (parameters.not_time == "/none") return Verdict::go_on();
  if (parameters.not_time_length != 11 || parameters.dash != "-") return not_time_text();
  // At full length every piece has its two characters, checked in order.
  for (const std::string* piece : {&parameters.start_hour, &parameters.start_minute,
                                   &parameters.end_hour, &parameters.end_minute}) {
    for (char c : *piece) {
      if (!is_digit_text(std::string(1, c))) return time_text(/*for_a_digit=*/true);
    }
  }
  if (!within(parameters.start_hour, 23) || !within(parameters.start_minute, 59) ||
      !within(parameters.end_hour, 23) || !within(parameters.end_minute, 59)) {
    return time_text();
  }

  NotTimeWindow window;
  window.start = hhmm(parameters.start_hour, parameters.start_minute);
  window.end = hhmm(parameters.end_hour, parameters.end_minute);
  window.now = hhmm(snapshot.hour, snapshot.minute);
  if (!restricts(window)) return Verdict::go_on();
  return Verdict::restricted("\n\n In restricted time range.  Continue normal boot.\n");
}

}  // namespace weekrun
