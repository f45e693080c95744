#pragma once

#include "platform/platform.h"
#include "platform/system_platform.h"

namespace weekrun {

// The first parameters that ask WEEKRUN about a line instead of running it.
// Neither is a day, so no line that runs today means anything else.
constexpr char kCheckOption[] = "--check";
constexpr char kVersionOption[] = "--version";
constexpr char kHelpOption[] = "--help";
// After --check: the local minute the check asks about instead of now.
constexpr char kAtOption[] = "--at";

// Answers --check, --version and --help where the build has them: true, with the
// status, when it did. WEEKRUN.COM has no room for them in its one segment,
// and there a first parameter --check stays the invalid day it always was.
bool answers_inquiry(Platform& platform, const Invocation& invocation, int* status);

// `weekrun --check day number /n_time-time [program...]`: judges every
// parameter whatever today is, says what the line means, the last counted
// run, what a boot now would do and why (from the boot's own steps, each
// judged and none taken), and when a boot would next run it. Creates,
// writes and locks nothing and runs nothing. 0 when a boot now would work;
// 1, with the texts a run prints, for a wrong line; 255 when a boot now
// would fail.
int check_line(Platform& platform, const Invocation& invocation);

// `weekrun --version`: the version, touching nothing; 0.
int print_version(Platform& platform);

// `weekrun --help`: a short help of today's program, touching nothing; 0.
int print_help(Platform& platform);

}  // namespace weekrun
