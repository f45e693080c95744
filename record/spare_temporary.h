#pragma once

#include <memory>
#include <string>

#include "platform/platform.h"

namespace weekrun {

// create_temporary's way out where the fixed name `temporary` cannot be
// had: where someone holds that name, a name with a random part, made
// exclusively, gives back in `temporary`. False where none was made. Not on
// a system of 8.3 names, whose build leaves it out.
bool create_spare_temporary(Platform& platform, const std::string& path, const FileMode& mode,
                            std::unique_ptr<WritableFile>* file, std::string* temporary);

}  // namespace weekrun
