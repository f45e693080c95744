/*
 * Reads the not-time switch into two hhmm numbers and tells whether a time lies between them.
 * read_not_time cuts the text at fixed places and judges it in steps: prefix, length and dash,
 * digits, then ranges, so the first fault met is the one reported. The range it fills is what
 * restricts later holds a boot's time against.
 */
#include "conditions/not_time_window.h"

#include "common/text.h"

namespace weekrun {
namespace {

bool within(std::string_view field, long highest) {
  const long value = decimal_value(field);
  return value >= 0 && value <= highest;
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

LineFault read_not_time(const RunParameters& parameters, std::optional<NotTimeRange>* range) {
  // Emptied first, so "/none" and each fault leave no range behind from an earlier reading.
  range->reset();
  const SwitchLayout s = layout_of(parameters.not_time);
  if (s.prefix != "/n") return LineFault::not_time_switch;
  if (parameters.not_time == "/none") return LineFault::none;
  if (parameters.not_time_length != 11 || s.dash != "-") return LineFault::not_time_switch;
  // At full length every piece has its two characters, checked in order.
  for (std::string_view piece : {s.start_hour, s.start_minute, s.end_hour, s.end_minute}) {
    for (char c : piece) {
      if (!is_digit_text(std::string(1, c))) return LineFault::time_digits;
    }
  }
  if (!within(s.start_hour, 23) || !within(s.start_minute, 59) || !within(s.end_hour, 23) ||
      !within(s.end_minute, 59)) {
    return LineFault::time_range;
  }
  *range = NotTimeRange{hhmm(s.start_hour, s.start_minute), hhmm(s.end_hour, s.end_minute)};
  return LineFault::none;
}

bool restricts(const NotTimeRange& range, long now) {
  // Equal ends hold no time, as nothing is both after and before the same minute.
  if (range.start <= range.end) return range.start < now && now < range.end;
  // Across midnight one side is enough: with 2200-0700, 2330 passes the first test and 630 the
  // second.
  return now > range.start || now < range.end;
}

}  // namespace weekrun
