#pragma once

#include <string>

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

}  // namespace weekrun
