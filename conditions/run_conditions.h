#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/date_fields.h"
#include "common/run_parameters.h"
#include "conditions/line_fault.h"
#include "conditions/not_time_window.h"
#include "conditions/number_parameter.h"

namespace weekrun {

// A job's line as the rules read it.
struct JobLine {
  std::string day;  // a weekday's three letters, "all" or "any"
  BootCount count = BootCount::every_boot;
  std::optional<NotTimeRange> range;  // none for "/none"
};

// Judges every parameter, whatever today is. A version query's switch is
// never looked at, as no run of it ever reaches the hours.
LineFault read_job_line(const RunParameters& parameters, JobLine* line);

// Which rule decided a boot, with the values its texts are made from.
struct Decision {
  enum class Rule {
    run,             // every condition holds
    wrong_day,       // not the named weekday: `weekday`
    version,         // the version query, on a day it names
    booted_earlier,  // once a day, and the last counted run was today
    ran_this_week,   // once a week, and it ran this week already
    inside_range,    // strictly inside `range`: nothing is written
  };
  Rule rule = Rule::run;
  std::string_view weekday;  // 'Monday': the day the line names, if one
  NotTimeRange range;
};

// The conditions in their order: the day, the number parameter, the
// not-time range. The first that stops decides. A once-a-week line has no
// wrong day: a boot after its day runs what that day's boots missed.
Decision decide_run(const JobLine& line, const DateFields& now, const DateFields& last_run);

// Whether the boot is written as the last counted run: not one inside the
// not-time range, so that a later boot that day still counts as the first.
// A once-a-week line's record is its last run: only a boot that runs it
// writes.
bool saves_the_boot(const JobLine& line, const Decision& decided);

}  // namespace weekrun
