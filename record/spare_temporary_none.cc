// For a build of 8.3 names only (WEEKRUN.COM): one user, and an interrupted
// replacement is found by the fixed name, so there are no spare names.
#include "record/spare_temporary.h"

namespace weekrun {

bool create_spare_temporary(Platform&, const std::string&, const FileMode&,
                            std::unique_ptr<WritableFile>*, std::string*) {
  return false;
}

}  // namespace weekrun
