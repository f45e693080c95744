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

// Creates the temporary file beside `path`, anew and exclusively, so that
// nobody else's file stands in for it: under its fixed name, so that one
// left by a killed run goes away; where that name cannot be had (someone
// else keeps taking it), under a name with a random part, never on a system
// of 8.3 names. Gives the name it made.
Status create_temporary(Platform& platform, const std::string& path, const FileMode& mode,
                        std::unique_ptr<WritableFile>* file, std::string* temporary);

// Replaces a regular file's whole content, or creates the file: a temporary
// file beside it (create_temporary), written, synced, renamed over it, and
// the directory synced. The file keeps its permission bits but never a set-user-ID,
// set-group-ID or sticky bit nor write for group or others, and always
// the owner's read and write; it keeps its attributes but never read-only.
//
// Where the system renames in one step, a reader, a crash or a power cut
// sees the old content or the new, never a mix. Where it deletes the old
// file first (DOS), a power cut between the delete and the rename leaves the
// complete temporary file alone: finish_interrupted_replacement takes it.
Replacement replace_file(Platform& platform, const std::string& path, std::string_view content);

// Where the system replaces in two steps and `path` is missing: when the
// temporary file beside it is complete (as `is_complete` judges its
// content), renames it into place and gives its content. False otherwise.
bool finish_interrupted_replacement(Platform& platform, const std::string& path,
                                    bool (*is_complete)(std::string_view content),
                                    std::size_t limit, std::string* content);

}  // namespace weekrun
