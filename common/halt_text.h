#pragma once

#include <string>
#include <string_view>

#include "common/halt_frame.h"
#include "common/status.h"
#include "common/verdict.h"

namespace weekrun {

// A run that the system stopped prints one line between blank lines:
// "Cannot WHAT: DETAIL.  Program WEEKRUN halted." The verdict keeps that
// line as its reason, so that --check can quote it as it is.
Verdict halted(std::string_view what, std::string_view detail);
// The same, with the system's reason (and the file it concerns, when the
// status names one) as the detail.
Verdict halted(std::string_view what, const Status& status);
// A halt whose line is not of the "Cannot" kind: "SENTENCE.  Program
// WEEKRUN halted."
Verdict halted_because(std::string_view sentence);

// That text in its pieces (HaltFrame), WHAT's start given.
HaltFrame halt_frame(std::string_view what_start);

}  // namespace weekrun
