#pragma once

#include <string>
#include <string_view>

#include "common/status.h"

namespace weekrun {

// The one-line reason of a run that the system stopped:
// "Cannot WHAT: DETAIL.  Program WEEKRUN halted."
std::string halt_text(std::string_view what, std::string_view detail);

// That line in its pieces, for one whose WHAT ends, and whose DETAIL comes,
// where the core cannot know them (DOS's resident part): `before`, the
// rest of WHAT, `between`, the detail, `after`.
struct HaltFrame {
  std::string before;  // the line's start and WHAT as far as it is known
  std::string between;
  std::string after;
};
HaltFrame halt_frame(std::string_view what_start);

// The same, with the system's reason (and the file it concerns, when the
// status names one) as the detail.
std::string halt_text(std::string_view what, const Status& status);

}  // namespace weekrun
