#include "conditions/recorded_run.h"

#include <string_view>

namespace weekrun {
namespace {

bool is_one_of(const std::string& field, std::string_view names) {
  if (field.size() != 3) return false;
  for (std::size_t at = 0; at + 3 <= names.size(); at += 3) {
    if (names.substr(at, 3) == field) return true;
  }
  return false;
}

// Exactly `width` digits (at least `width` for a year) from `low` to `high`.
bool is_number(const std::string& field, std::size_t width, long low, long high) {
  if (field.size() < width || (high >= 0 && field.size() != width)) return false;
  long value = 0;
  for (char c : field) {
    if (c < '0' || c > '9') return false;
    if (value < 100000) value = value * 10 + (c - '0');
  }
  return value >= low && (high < 0 || value <= high);
}

}  // namespace

bool is_a_date(const DateFields& record) {
  return is_one_of(record.day_name, kWeekdayLetters) && is_number(record.date, 2, 1, 31) &&
         is_one_of(record.month, kMonthLetters) && is_number(record.hour, 2, 0, 23) &&
         is_number(record.minute, 2, 0, 59) && is_number(record.year, 4, 0, -1);
}

}  // namespace weekrun
