#pragma once

#include <string>
#include <string_view>

#include "common/date_fields.h"

namespace weekrun {

// Whether a once-a-week line ran in this week: the week that began at the
// latest 00:00 of the line's weekday (Monday for "all" and "any") that is
// not later than `now`. A run recorded later than now counts as this
// week's, so that a clock set back never runs the job twice; a record that
// is not a date counts as no run.
// The weekday a once-a-week line's week starts on, 'Monday' for "all" and
// "any".
std::string_view week_start_of(const std::string& day);

bool ran_this_week(const std::string& day, const DateFields& now, const DateFields& last_run);

}  // namespace weekrun
