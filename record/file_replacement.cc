#include "record/file_replacement.h"

#include <optional>

#include "record/data_file.h"

namespace weekrun {

namespace {
constexpr std::size_t kShortNames = 12;  // eight, a dot, three
}  // namespace

std::string sibling_name(const Platform& platform, const std::string& path, Sibling sibling) {
  const std::size_t name_length = file_name_of(path, platform.separators()).size();
  const std::size_t name_start = path.size() - name_length;
  const std::size_t limit = platform.name_limit();
  if (limit <= kShortNames) {
    const std::size_t dot = path.find('.', name_start);
    return path.substr(0, dot) + (sibling == Sibling::temporary ? ".$$$" : ".LCK");
  }
  const std::string_view suffix = sibling == Sibling::temporary ? ".tmp" : ".lock";
  if (name_length + suffix.size() <= limit || suffix.size() >= limit) {
    return path + std::string(suffix);
  }
  return path.substr(0, name_start + limit - suffix.size()) + std::string(suffix);
}

Replacement replace_file(Platform& platform, const std::string& path, std::string_view content) {
  FileInfo existing;
  if (Status looked = platform.inspect(path, existing); !looked.is_ok()) return {looked};
  std::optional<std::uint32_t> permissions;
  if (existing.kind == FileInfo::Kind::regular) {
    permissions = existing.permissions & 0777;
  } else if (existing.kind != FileInfo::Kind::missing) {
    return {Status::not_regular()};
  }

  const std::string temporary = sibling_name(platform, path, Sibling::temporary);
  if (Status removed = platform.remove_file(temporary);
      !removed.is_ok() && removed.code() != Status::Code::missing) {
    return {removed.about(temporary)};
  }
  std::unique_ptr<WritableFile> file;
  if (Status created = platform.create_file(temporary, permissions, file); !created.is_ok()) {
    return {created.about(temporary)};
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
  return {platform.sync_directory(directory_of(path, platform.separators())), /*in_place=*/true};
}

}  // namespace weekrun
