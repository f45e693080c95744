#pragma once

#include <array>
#include <string>
#include <string_view>

namespace weekrun {

// A moment as six lower-case text fields: what the clock snapshot shows and
// what the data file keeps, in the same names and forms.
struct DateFields {
  std::string day_name;  // 'mon'
  std::string date;      // '03'
  std::string month;     // 'jun'
  std::string hour;      // '08'
  std::string minute;    // '15'
  std::string year;      // '1991'
};

// The fields in the data file's order, which is the order above.
inline std::array<std::string*, 6> fields_of(DateFields& t) {
  return {&t.day_name, &t.date, &t.month, &t.hour, &t.minute, &t.year};
}
inline std::array<const std::string*, 6> fields_of(const DateFields& t) {
  return {&t.day_name, &t.date, &t.month, &t.hour, &t.minute, &t.year};
}

// The three letters of each weekday from Sunday, and of each month.
constexpr std::string_view kWeekdayLetters = "sunmontuewedthufrisat";
constexpr std::string_view kMonthLetters = "janfebmaraprmayjunjulaugsepoctnovdec";

}  // namespace weekrun
