/*
 * Reads a date and minute strictly by position, then checks the ranges and works out the weekday.
 * The caller's object is written only after every check has passed.
 */
#include "conditions/local_minute.h"

#include "common/calendar.h"

namespace weekrun {
namespace {

// Exactly `count` digits from `at`, into `value`.
bool digits(std::string_view text, std::size_t at, std::size_t count, int* value) {
  *value = 0;
  // Does not check the text's length; the caller has already made sure of 16 characters.
  for (std::size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    *value = *value * 10 + (text[i] - '0');
  }
  return true;
}

}  // namespace

bool read_local_minute(std::string_view text, LocalTime* minute) {
  // YYYY-MM-DD HH:MM
  if (text.size() != 16 || text[4] != '-' || text[7] != '-' ||
      (text[10] != ' ' && text[10] != 'T') || text[13] != ':') {
    return false;
  }
  LocalTime t;
  if (!digits(text, 0, 4, &t.year) || !digits(text, 5, 2, &t.month) ||
      !digits(text, 8, 2, &t.day) || !digits(text, 11, 2, &t.hour) ||
      !digits(text, 14, 2, &t.minute)) {
    return false;
  }
  // The month is tested first because days_in_month uses it as a table index. Digits alone cannot
  // be negative, so hour and minute need just an upper limit.
  if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > days_in_month(t.month, t.year) ||
      t.hour > 23 || t.minute > 59) {
    return false;
  }
  t.weekday = weekday_of(day_count(t.year, t.month, t.day));
  *minute = t;
  return true;
}

}  // namespace weekrun
