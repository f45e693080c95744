#pragma once

#include <string>
#include <string_view>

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
// A halt whose line is not of the "Cannot" kind.
Verdict halted_with(std::string_view line);

// That text in its pieces, for one whose WHAT ends, and whose DETAIL comes,
// where the core cannot know them (DOS's resident part): `before`, the
// rest of WHAT, `between`, the detail, `after`.
struct HaltFrame {
  std::string before;  // the line's start and WHAT as far as it is known
  std::string between;
  std::string after;
};
HaltFrame halt_frame(std::string_view what_start);

}  // namespace weekrun
