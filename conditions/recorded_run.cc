/*
 * Checks that a record's text fields form a date and turns such fields into numbers that can be
 * compared. is_a_date has to come first: the conversions do no checking of their own, and month_of
 * answers 12 for letters it does not find. Days are compared as counts, so the ends of months and
 * years need no special care.
 */
#include "conditions/recorded_run.h"

#include <string_view>

#include "common/calendar.h"
#include "common/text.h"

namespace weekrun {
namespace {

bool is_one_of(const std::string& field, std::string_view names) {
  if (field.size() != 3) return false;
  // The names stand in one run without separators; steps of three keep a match from straddling two
  // of them.
  for (std::size_t at = 0; at + 3 <= names.size(); at += 3) {
    if (std::string_view(names.data() + at, 3) == field) return true;
  }
  return false;
}

// Past any clock's year, and small enough that a day count fits 32 bits.
constexpr long kLastYear = 99999;

// Exactly `width` digits (at least `width` for a year) from `low` to `high`.
bool is_number(const std::string& field, std::size_t width, long low, long high) {
  // A negative `high` means no upper bound and lets the field be longer than `width`.
  if (field.size() < width || (high >= 0 && field.size() != width)) return false;
  long value = 0;
  for (char c : field) {
    if (c < '0' || c > '9') return false;
    // The value stops growing at six digits, so a long row of digits cannot overflow it.
    if (value < 100000) value = value * 10 + (c - '0');
  }
  return value >= low && (high < 0 || value <= high);
}

// The month's number from its letters, the year's held below kLastYear.
int month_of(const DateFields& t) {
  int month = 1;
  while (month < 12 && std::string_view(kMonthLetters.data() + (month - 1) * 3, 3) != t.month) {
    ++month;
  }
  return month;
}

long year_of(const DateFields& t) {
  const long year = decimal_value(t.year);
  return year < kLastYear ? year : kLastYear;
}

}  // namespace

bool is_a_date(const DateFields& record) {
  return is_one_of(record.day_name, kWeekdayLetters) && is_number(record.date, 2, 1, 31) &&
         is_one_of(record.month, kMonthLetters) && is_number(record.hour, 2, 0, 23) &&
         is_number(record.minute, 2, 0, 59) && is_number(record.year, 4, 0, -1);
}

long day_count_of(const DateFields& t) {
  return day_count(year_of(t), month_of(t), static_cast<int>(decimal_value(t.date)));
}

LocalTime midnight_of(const DateFields& t) {
  LocalTime midnight;
  midnight.year = static_cast<int>(year_of(t));
  midnight.month = month_of(t);
  midnight.day = static_cast<int>(decimal_value(t.date));
  // The weekday comes from the day count, not from the record's own day name.
  midnight.weekday = weekday_of(day_count_of(t));
  return midnight;
}

bool is_later_than(const DateFields& record, const DateFields& now) {
  const auto minute_of = [](const DateFields& t) {
    return decimal_value(t.hour) * 60 + decimal_value(t.minute);
  };
  const long record_day = day_count_of(record), today = day_count_of(now);
  return record_day > today || (record_day == today && minute_of(record) > minute_of(now));
}

}  // namespace weekrun
