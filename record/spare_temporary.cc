#include "record/file_names.h"
#include "record/file_replacement.h"

namespace weekrun {
namespace {

// Names with a random part tried before giving up: a clash is chance.
constexpr int kSpareNames = 8;

}  // namespace

bool create_spare_temporary(Platform& platform, const std::string& path, const FileMode& mode,
                            std::unique_ptr<WritableFile>& file, std::string& temporary) {
  if (platform.traits().short_names) return false;
  std::string tried = temporary;
  for (int round = 0; round < kSpareNames; ++round) {
    // Only a name that someone holds is tried past; any other failure is
    // the directory's, and the same for every name.
    FileInfo there;
    if (!platform.inspect(tried, there).is_ok() || there.kind == FileInfo::Kind::missing) break;
    std::uint64_t number = 0;
    if (!platform.random_number(number)) break;
    tried = spare_temporary_name_for(path, platform.traits(), number);
    if (platform.create_file(tried, mode, file).is_ok()) {
      temporary = tried;
      return true;
    }
  }
  return false;
}

}  // namespace weekrun
