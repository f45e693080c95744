#pragma once

#include <string>
#include <string_view>

#include "common/status.h"

namespace weekrun {

// The one-line reason of a run that the system stopped:
// "Cannot WHAT: DETAIL.  Program WEEKRUN halted."
std::string halt_text(std::string_view what, std::string_view detail);

// The same, with the system's reason (and the file it concerns, when the
// status names one) as the detail.
std::string halt_text(std::string_view what, const Status& status);

}  // namespace weekrun
