// For a build with no room for --check and --version (WEEKRUN.COM): every
// line is a run, as the document's program knew it.
#include "driver/check.h"

namespace weekrun {

bool answers_inquiry(Platform&, const Invocation&, int*) { return false; }

}  // namespace weekrun
