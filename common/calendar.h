#pragma once

namespace weekrun {

// The proleptic Gregorian calendar, as the clock's dates are counted.
bool is_leap_year(long year);
int days_in_month(int month, long year);  // month 1 to 12

// Days since 1 March of year 0: two dates' counts differ by the days
// between them.
long day_count(long year, int month, int day);

// The weekday of a day count, 0 for Sunday.
int weekday_of(long count);

}  // namespace weekrun
