#include "common/calendar.h"

namespace weekrun {

bool is_leap_year(long year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int days_in_month(int month, long year) {
  constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && is_leap_year(year) ? 29 : kDays[month - 1];
}

long day_count(long year, int month, int day) {
  // From March, so that a leap day ends its year.
  const long y = month <= 2 ? year - 1 : year;
  const long m = month <= 2 ? month + 9 : month - 3;
  return y * 365 + y / 4 - y / 100 + y / 400 + (153 * m + 2) / 5 + day - 1;
}

// 1 March of year 0 was a Wednesday.
int weekday_of(long count) { return static_cast<int>(((count + 3) % 7 + 7) % 7); }

}  // namespace weekrun
