#include "conditions/number_parameter.h"

namespace weekrun {

Verdict check_number(const std::string& number, const DateFields& last_run,
                     const DateFields& today) {
  if (number == "v") {
    return Verdict::rejected("\n\n    This is version 1.02 of WEEKRUN\n\n    Dated 18 June 1991\n");
  }
  if (number == "0") return Verdict::go_on();
  if (number == "1") {
    // The stored hour and minute do not count: any earlier run that day does.
    const bool same_day = last_run.date == today.date && last_run.day_name == today.day_name &&
                          last_run.month == today.month && last_run.year == today.year;
    if (!same_day) return Verdict::go_on();
    return Verdict::not_due("\n\n System booted earlier today.  Boot continuing\n\n");
  }
  return Verdict::rejected("\n\n Invalid num parameter.  Valid parameters are:\n 0 or 1 \n\n");
}

}  // namespace weekrun
