// For a build with no room for --check and --version (WEEKRUN.COM): every
// line is a run, and a first parameter --check the invalid day it always was.
#include "driver/check.h"

namespace weekrun {

bool answers_inquiry(Platform&, const Invocation&, int*) { return false; }

}  // namespace weekrun
