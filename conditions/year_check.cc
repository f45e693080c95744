/*
 * Stops the program with a message when the clock's year is below kFirstYear, and lets it go on
 * otherwise.
 */
#include "conditions/year_check.h"

#include "common/text.h"

namespace weekrun {

Verdict check_year(const ClockSnapshot& snapshot) {
  if (decimal_value(snapshot.year) >= kFirstYear) return Verdict::go_on();
  return Verdict::stopped(
      "\n\n    Your computer's clock has an incorrect year."
      "\n\n    Please check the Date and Time of the Computer's clock."
      "\n\n    Program WEEKRUN halted. \n\n");
}

}  // namespace weekrun
