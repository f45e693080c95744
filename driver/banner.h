#pragma once

#include "platform/console.h"

namespace weekrun {

// Printed first on every run.
void print_banner(Console& console);

// Printed after the banner when fewer than three parameters were given.
void print_usage(Console& console);
// Its first line, which says why it is printed.
constexpr char kUsageFirstLine[] = "Insufficient number of parameters.";

}  // namespace weekrun
