#pragma once

#include <string>
#include <string_view>

#include "platform/platform.h"

namespace weekrun {

// How a replacement ended. `in_place` tells that the new content already
// stands at the file's name although a later step failed.
struct Replacement {
  Status status;
  bool in_place = false;
};

// Replaces a regular file's whole content, or creates the file, so that a
// reader, a crash or a power cut sees the old content or the new, never a
// mix: a temporary file beside it, written, synced, renamed over it, and
// the directory synced. The temporary file has a fixed name, so that one
// left by a killed run goes away, and is made anew and exclusively, so that
// nobody else's file stands in for it. The file keeps its permission bits
// but never a set-user-ID, set-group-ID or sticky bit.
Replacement replace_file(Platform& platform, const std::string& path, std::string_view content);

enum class Sibling { temporary, lock };

// The name of a file beside `path`: `path` with ".tmp" or ".lock" added, the
// file name cut where the whole would pass the system's limit for one name;
// on a system of 8.3 names, the extension replaced by "$$$" or "LCK".
std::string sibling_name(const Platform& platform, const std::string& path, Sibling sibling);

}  // namespace weekrun
