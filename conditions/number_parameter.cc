#include "conditions/number_parameter.h"

namespace weekrun {

Verdict check_number(const std::string& number, const BootRecord& record,
                     const ClockSnapshot& snapshot, Console& console) {
  if (number == "v") {
    console.print("\n\n    This is version 1.02 of WEEKRUN\n");
    console.print("\n    Dated 18 June 1991\n");
    return Verdict::stop;
  }
  if (number == "0") return Verdict::go_on;
  if (number == "1") {
    // The stored hour and minute do not count: any earlier run that day does.
    const bool same_day = record.date == snapshot.date && record.day_name == snapshot.day_name &&
                          record.month == snapshot.month && record.year == snapshot.year;
    if (!same_day) return Verdict::go_on;
    console.print("\n\n System booted earlier today.  Boot continuing\n\n");
    return Verdict::stop;
  }
  console.print("\n\n Invalid num parameter.  Valid parameters are:");
  console.print("\n 0 or 1 \n\n");
  return Verdict::stop;
}

}  // namespace weekrun
