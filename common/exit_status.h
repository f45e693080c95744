#pragma once

namespace weekrun {

// The exit statuses of a run that does not launch. A service manager counts
// 1 as "not due" (a skip) and anything else as a failure. An inquiry
// (--check, --version, --help) that works ends with kExitWorks.
constexpr int kExitWorks = 0;
constexpr int kExitStopped = 1;
constexpr int kExitFailed = 255;

}  // namespace weekrun
