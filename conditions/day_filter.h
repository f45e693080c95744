#pragma once

#include <string>
#include <string_view>

namespace weekrun {

// Whether `day` is a day parameter: a weekday's three letters, "all" or
// "any", lower-cased.
bool is_day_parameter(const std::string& day);

// Whether a line of that day parameter runs on `today` ('mon').
bool is_due_on(const std::string& day, const std::string& today);

// The weekdays as a line names them, in a week's order: "mon tue ... sun".
std::string weekday_parameters();

// The weekday's English name, 'Monday' for 'mon'; empty for "all", "any"
// and anything else.
std::string_view weekday_name(const std::string& day);

}  // namespace weekrun
