#include "record/file_replacement.h"

#include "common/path_parts.h"
#include "record/file_names.h"
#include "record/spare_temporary.h"

namespace weekrun {

Status create_temporary(Platform& platform, const std::string& path, const FileMode& mode,
                        std::unique_ptr<WritableFile>* file, std::string* temporary) {
  *temporary = temporary_name_for(path, platform.traits());
  const Status removed = platform.remove_file(*temporary);
  Status created = platform.create_file(*temporary, mode, file);
  if (created.is_ok()) return created;
  // A spare name where someone holds this one; on 8.3 names (one user)
  // whatever holds it is no race, and the failure is the removal's.
  if (create_spare_temporary(platform, path, mode, file, temporary)) return Status::ok();
  if (platform.traits().short_names && !removed.is_ok() &&
      removed.code() != Status::Code::missing) {
    created = removed;
  }
  return created.about(*temporary);
}

Replacement replace_file(Platform& platform, const std::string& path, std::string_view content) {
  const SystemTraits& traits = platform.traits();
  FileInfo existing;
  if (Status looked = platform.inspect(path, &existing); !looked.is_ok()) return {looked};
  FileMode mode;
  if (existing.kind == FileInfo::Kind::regular) {
    // Never group or others' write, and never less than the owner's read and
    // write: nobody else may keep control of the record, and the next run
    // must be able to read it.
    if (existing.permissions) mode.permissions = (*existing.permissions & 0755) | 0600;
    mode.attributes =
        existing.attributes & (kAttributeHidden | kAttributeSystem | kAttributeArchive);
  } else if (existing.kind != FileInfo::Kind::missing) {
    return {Status::not_regular()};
  }

  // Where a temporary could be made but never renamed or removed (an
  // append-only directory), every run would leave one: asked first. Where
  // it cannot be made either, that is the failure, as it always was.
  if (Status allowed = platform.may_access(path, Access::rename_onto);
      !allowed.is_ok() &&
      platform.may_access(temporary_name_for(path, traits), Access::create).is_ok()) {
    return {allowed};
  }
  std::string temporary;
  std::unique_ptr<WritableFile> file;
  if (Status created = create_temporary(platform, path, mode, &file, &temporary);
      !created.is_ok()) {
    return {created};
  }
  Status written = file->write(content);
  if (written.is_ok()) written = file->sync();
  if (written.is_ok()) written = file->close();
  file.reset();
  if (!written.is_ok()) {
    (void)platform.remove_file(temporary);  // the failure to report is the write's
    return {written.about(temporary)};
  }
  if (Status renamed = platform.rename_file(temporary, path); !renamed.is_ok()) {
    (void)platform.remove_file(temporary);
    return {renamed};
  }
  return {platform.sync_directory(directory_of(path, traits.separators)), /*in_place=*/true};
}

bool finish_interrupted_replacement(Platform& platform, const std::string& path,
                                    bool (*is_complete)(std::string_view content),
                                    std::size_t limit, std::string* content) {
  if (!platform.traits().replaces_in_two_steps) return false;
  const std::string temporary = temporary_name_for(path, platform.traits());
  if (!platform.read_file(temporary, limit, content).is_ok()) return false;
  return is_complete(*content) && platform.rename_file(temporary, path).is_ok();
}

}  // namespace weekrun
