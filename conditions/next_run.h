#pragma once

#include <optional>

#include "common/date_fields.h"
#include "common/local_time.h"
#include "conditions/run_conditions.h"

namespace weekrun {

// The first minute after `now` at which a boot that finds `last_run`
// counted would run the line, by the same rules a boot applies; none where
// no minute of the next eight days would (a version query never runs). A
// once-a-week run recorded on a later day than now's (a clock set back)
// is looked past: the eight days start on its day.
std::optional<LocalTime> next_run(const JobLine& line, const LocalTime& now,
                                  const DateFields& last_run);

// The minute after `t`, its weekday and calendar carried along.
LocalTime minute_after(LocalTime t);

// The minutes from `from` to `to` by the wall clock, the seconds left out.
long minutes_between(const LocalTime& from, const LocalTime& to);

}  // namespace weekrun
