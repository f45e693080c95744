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

bool within(std::string_view field, long highest) {
  const long value = decimal_value(field);
  return value >= 0 && value <= highest;
}

// Both ends open. A first time later than the second names a range across
// midnight: /n2200-0700 holds from 22:01 through 06:59.
bool restricts(const NotTimeWindow& w) {
  if (w.start <= w.end) return w.start < w.now && w.now < w.end;
  return w.now > w.start || w.now < w.end;
}

long hhmm(std::string_view hour, std::string_view minute) {
  return decimal_value(hour) * 100 + decimal_value(minute);
}

// The switch's pieces, at their fixed places in "/nHHMM-HHMM".
struct SwitchLayout {
  std::string_view prefix, start_hour, start_minute, dash, end_hour, end_minute;
};

SwitchLayout layout_of(std::string_view text) {
  return {cut(text, 0, 2), cut(text, 2, 2), cut(text, 4, 2),
          cut(text, 6, 1), cut(text, 7, 2), cut(text, 9, 2)};
}

}  // namespace

bool is_digit_text(const std::string& text) {
  return text.size() == 1 && text[0] >= '0' && text[0] <= '9';
}

Verdict check_not_time(const RunParameters& parameters, const ClockSnapshot& snapshot) {
  const SwitchLayout s = layout_of(parameters.not_time);
  if (s.prefix != "/n") return not_time_text();
  if (parameters.not_time == "/none") return Verdict::go_on();
  if (parameters.not_time_length != 11 || s.dash != "-") return not_time_text();
  // At full length every piece has its two characters, checked in order.
  for (std::string_view piece : {s.start_hour, s.start_minute, s.end_hour, s.end_minute}) {
    for (char c : piece) {
      if (!is_digit_text(std::string(1, c))) return time_text(/*for_a_digit=*/true);
    }
  }
  if (!within(s.start_hour, 23) || !within(s.start_minute, 59) || !within(s.end_hour, 23) ||
      !within(s.end_minute, 59)) {
    return time_text();
  }

  NotTimeWindow window;
  window.start = hhmm(s.start_hour, s.start_minute);
  window.end = hhmm(s.end_hour, s.end_minute);
  window.now = hhmm(snapshot.hour, snapshot.minute);
  if (!restricts(window)) return Verdict::go_on();
  return Verdict::restricted("\n\n In restricted time range.  Continue normal boot.\n");
}

}  // namespace weekrun
