#include "conditions/run_conditions.h"

#include "conditions/day_filter.h"
#include "conditions/not_time_window.h"
#include "conditions/number_parameter.h"

namespace weekrun {

Verdict decide_run(const RunParameters& parameters, const ClockSnapshot& snapshot,
                   const DateFields& last_run) {
  if (Verdict day = check_day(parameters.day, snapshot.day_name); !day.goes_on()) return day;
  if (Verdict number = check_number(parameters.number, last_run, snapshot); !number.goes_on()) {
    return number;
  }
  return check_not_time(parameters, snapshot);
}

}  // namespace weekrun
