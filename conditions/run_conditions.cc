/*
 * Reads a job's line into its parts and decides from them, the moment and the last counted run
 * whether a boot runs the command. A decision starts as run and is replaced by the rule that stops
 * it; the hours are tested last, and only where nothing else has stopped the boot. saves_the_boot
 * then needs that decision to tell whether the boot is recorded.
 */
#include "conditions/run_conditions.h"

#include "common/text.h"
#include "conditions/day_filter.h"
#include "conditions/weekly_run.h"

namespace weekrun {

LineFault read_job_line(const RunParameters& parameters, JobLine* line) {
  if (!is_day_parameter(parameters.day)) return LineFault::day;
  line->day = parameters.day;
  if (!read_number(parameters.number, &line->count)) return LineFault::number;
  if (line->count == BootCount::version) return LineFault::none;
  return read_not_time(parameters, &line->range);
}

Decision decide_run(const JobLine& line, const DateFields& now, const DateFields& last_run) {
  Decision decision;
  decision.weekday = weekday_name(line.day);
  if (line.count == BootCount::once_a_week) {
    if (ran_this_week(line.day, now, last_run)) decision.rule = Decision::Rule::ran_this_week;
  } else if (!is_due_on(line.day, now.day_name)) {
    decision.rule = Decision::Rule::wrong_day;
  } else if (line.count == BootCount::version) {
    decision.rule = Decision::Rule::version;
  } else if (line.count == BootCount::first_of_day && ran_on_the_day_of(last_run, now)) {
    decision.rule = Decision::Rule::booted_earlier;
  }
  if (decision.rule == Decision::Rule::run && line.range &&
      restricts(*line.range, decimal_value(now.hour) * 100 + decimal_value(now.minute))) {
    decision.rule = Decision::Rule::inside_range;
    decision.range = *line.range;
  }
  return decision;
}

bool saves_the_boot(const JobLine& line, const Decision& decided) {
  if (line.count == BootCount::once_a_week) return decided.rule == Decision::Rule::run;
  // For these lines a boot on the wrong day, or a second one that day, is written too.
  return decided.rule != Decision::Rule::inside_range;
}

}  // namespace weekrun
