#pragma once

namespace weekrun {

// The first wrong parameter of a job's line, in the order day, number,
// switch; each has a text of its own.
enum class LineFault {
  none,
  day,
  number,
  not_time_switch,  // not "/none" nor "/n", four characters, a dash and four more
  time_digits,      // a character of the times is no digit
  time_range,       // an hour past 23 or a minute past 59
};

}  // namespace weekrun
