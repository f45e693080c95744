#pragma once

#include <string>

#include "common/verdict.h"
#include "platform/platform.h"

namespace weekrun {

// Follows the link at `link`, whose content is `target`, to its end, only
// along a path that nobody but root and this account can change: every link
// of the chain theirs, and every directory it passes through theirs and
// writable by nobody else (a sticky directory may be, where the entry in it
// is theirs). Refuses a chain that ends on a directory or a device. `what`
// names the data file in every refusal.
Verdict follow_trusted_links(Platform& platform, const std::string& what, const std::string& link,
                             const std::string& target, std::string* end);

}  // namespace weekrun
