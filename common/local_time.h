#pragma once

namespace weekrun {

// The local date and time as the operating system's clock gives it.
struct LocalTime {
  int year = 0;
  int month = 0;    // 1 to 12
  int day = 0;      // 1 to 31
  int hour = 0;     // 0 to 23
  int minute = 0;   // 0 to 59
  int second = 0;   // 0 to 60
  int weekday = 0;  // 0 is Sunday
  // 1 in summer time, 0 not, as the clock gave it; -1 where nobody said
  // (a minute worked out): it tells the two passes of a repeated hour apart.
  int summer_time = -1;
};

}  // namespace weekrun
