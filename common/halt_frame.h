#pragma once

#include <string>

namespace weekrun {

// A halt's line in its pieces, for one whose WHAT ends, and whose DETAIL
// comes, where the core cannot know them (DOS's resident part): `before`,
// the rest of WHAT, `between`, the detail, `after`.
struct HaltFrame {
  std::string before;  // the line's start and WHAT as far as it is known
  std::string between;
  std::string after;
};

}  // namespace weekrun
