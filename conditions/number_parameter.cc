#include "conditions/number_parameter.h"

namespace weekrun {

Verdict check_number(const std::string& number, const BootRecord& record,
                     const ClockSnapshot& snapshot) {
  if (number == "v") {
    return Verdict::rejected("\n\n    This is version 1.02 of WEEKRUN\n\n    Dated 18 June 1991\n");
  }
  if (number == "0") return Verdict::go_on();
  if (number == "1") {
    // The stored hour and minute do not count: any earlier run that day does.
    const bool same_day = record.date == snapshot.date && record.day_name == snapshot.day_name &&
                          record.month == snapshot.month && record.year == snapshot.year;
    if (!same_day) return Verdict::go_on();
    return Verdict::not_due("\n\n System booted earlier today.  Boot continuing\n\n");
  }
  return Verdict::rejected("\n\n Invalid num parameter.  Valid parameters are:\n 0 or 1 \n\n");
}

}  // namespace weekrun
