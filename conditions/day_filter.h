#pragma once

#include <string>

#include "common/verdict.h"

namespace weekrun {

// Goes on when `day` names today (or is "all" or "any").
Verdict check_day(const std::string& day, const std::string& today);

}  // namespace weekrun
