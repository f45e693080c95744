// For a build with 8.3 names only (WEEKRUN.COM): no name is ever cut to
// fit there, as its extension is replaced instead, so this is never called.
#include "record/long_names.h"

namespace weekrun {

std::string cut_to_fit(const std::string& path, std::size_t, std::size_t, std::string_view) {
  return path;
}

}  // namespace weekrun
