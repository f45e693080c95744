#pragma once

#include <string>

#include "common/date_fields.h"
#include "common/verdict.h"

namespace weekrun {

// "0" goes on at every boot, "1" only at the first of the calendar day, as
// judged against the last counted run this run loaded; "v" answers with the
// version.
Verdict check_number(const std::string& number, const DateFields& last_run,
                     const DateFields& today);

}  // namespace weekrun
