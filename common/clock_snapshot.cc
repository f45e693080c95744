/*
 * Writes the local time as one line of fixed layout and cuts the text fields back out of that
 * line, so the two cannot disagree. The range check belongs before it, because the weekday and
 * month pick their letters here by plain pointer offset.
 */
#include "common/clock_snapshot.h"

#include "common/text.h"  // cut

namespace weekrun {
namespace {}  // namespace

bool is_in_range(const LocalTime& t) {
  return t.weekday >= 0 && t.weekday <= 6 && t.month >= 1 && t.month <= 12 && t.day >= 1 &&
         t.day <= 31 && t.hour >= 0 && t.hour <= 23 && t.minute >= 0 && t.minute <= 59 &&
         t.second >= 0 && t.second <= 60 && t.year >= 0;
}

ClockSnapshot snapshot_of(const LocalTime& now) {
  std::string line;
  line.reserve(32);
  line.append(kWeekdayLetters.data() + now.weekday * 3, 3);
  line += ' ';
  line.append(kMonthLetters.data() + (now.month - 1) * 3, 3);
  line += ' ';
  append_decimal(&line, now.day, 2);
  line += ' ';
  append_decimal(&line, now.hour, 2);
  line += ':';
  append_decimal(&line, now.minute, 2);
  line += ':';
  append_decimal(&line, now.second, 2);
  line += ' ';
  append_decimal(&line, now.year, 4);

  ClockSnapshot s;
  // Positions in 'mon jun 03 08:15:42 1991': month 4, date 8, hour 11, minute 14. The year runs
  // from 20 to the end, so five digits stay whole.
  s.day_name = std::string(cut(line, 0, 3));
  s.month = std::string(cut(line, 4, 3));
  s.date = std::string(cut(line, 8, 2));
  s.hour = std::string(cut(line, 11, 2));
  s.minute = std::string(cut(line, 14, 2));
  s.year = line.substr(20);
  s.time_line = line + '\n';
  return s;
}

}  // namespace weekrun
