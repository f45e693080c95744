#pragma once

#include <string>

#include "common/verdict.h"
#include "record/boot_record.h"
#include "record/clock_snapshot.h"

namespace weekrun {

// "0" goes on at every boot, "1" only at the first of the calendar day, as
// judged against the record this run loaded; "v" answers with the version.
Verdict check_number(const std::string& number, const BootRecord& record,
                     const ClockSnapshot& snapshot);

}  // namespace weekrun
