/*
 * Settles where the record lies before it is read, and refuses a place that fails the checks. The
 * caller fills in path; target starts as its copy and moves only when a link is followed. One
 * FileInfo serves throughout, so the last checks judge whatever was inspected last: the path
 * itself or the link's end.
 */
#include "record/data_file.h"

#include "common/text.h"
#include "record/data_file_halts.h"
#include "record/trust.h"
#include "record/trusted_links.h"

namespace weekrun {

Verdict locate_data_file(Platform& platform, const std::string& own_path, DataFile* data_file) {
  const SystemTraits& traits = platform.traits();
  // A program named JOB.DAT gets JOB.DAT from data_file_path_for too; the names alone show this,
  // before the disk is asked.
  const bool same_name = traits.names_ignore_case
                             ? lower_case(own_path) == lower_case(data_file->path)
                             : own_path == data_file->path;
  if (same_name) return refuse_data_file(data_file->path, "it would be the program itself");

  FileInfo info;
  if (Status looked = platform.inspect(data_file->path, &info); !looked.is_ok()) {
    return unreadable_data_file(data_file->path, looked);
  }
  data_file->target = data_file->path;
  switch (info.kind) {
    case FileInfo::Kind::missing:
      // No file yet is no failure: target already names the path.
      return Verdict::go_on();
    case FileInfo::Kind::regular:
      break;
    case FileInfo::Kind::directory:
    case FileInfo::Kind::other:
      return refuse_data_file(data_file->path, "not a regular file");
    case FileInfo::Kind::link: {
      if (auto refusal = link_refusal(traits, info)) {
        return refuse_data_file(data_file->path, data_file->path + ": " + *refusal);
      }
      if (Verdict v = follow_trusted_links(platform, data_file->path, data_file->path,
                                           info.link_target, &data_file->target);
          !v.goes_on()) {
        return v;
      }
      // Until here info describes the link; the kind, identity, owner and mode checked below must
      // be those of the file it reaches.
      if (Status looked = platform.inspect(data_file->target, &info); !looked.is_ok()) {
        return unreadable_data_file(data_file->path, looked);
      }
      break;
    }
  }
  // A link may end on a name that does not exist yet, which has no owner or mode to judge.
  if (info.kind != FileInfo::Kind::regular) return Verdict::go_on();
  // A hard link or a chain of links may reach the program itself.
  if (info.id == platform.program_id()) {
    return refuse_data_file(data_file->path, "it would be the program itself");
  }
  // Another user's record would decide whether this account's job runs;
  // so would one that others may write, by its mode or an access list.
  if (!is_trusted_owner(traits, info.owner)) {
    return refuse_data_file(data_file->path,
                            data_file->target + ": a file that belongs to another user");
  }
  if (info.writable_by_others) {
    return refuse_data_file(data_file->path, data_file->target + ": a file that others can write");
  }
  return Verdict::go_on();
}

}  // namespace weekrun
