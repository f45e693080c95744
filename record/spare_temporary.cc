#include "record/spare_temporary.h"
#include "common/path_parts.h"
#include "record/file_names.h"
#include "record/trust.h"

namespace weekrun {
namespace {

// Names with a random part tried before giving up: a clash is chance.
constexpr int kSpareNames = 8;
// The most of the names of this record's spares a run looks at: a run
// leaves at most one when it is killed, and names others planted must not
// make every run look at each.
constexpr int kSparesLookedAt = 16;

// Earlier runs' spare files of this record, left by a kill or a power cut,
// go before another is made, so that at most one stands there: only its own
// names, and only regular files of root's or this account's.
void remove_spare_temporaries(Platform& platform, const std::string& path) {
  const SystemTraits& traits = platform.traits();
  const std::string directory = directory_of(path, traits.separators);
  std::vector<std::string> names;
  if (!platform.list_directory(directory, &names).is_ok()) return;  // what cannot be listed stays
  int looked_at = 0;
  for (const std::string& name : names) {
    if (!is_spare_temporary_name(path, name, traits)) continue;
    if (++looked_at > kSparesLookedAt) break;
    const std::string spare = join_path(directory, name, traits.separators);
    FileInfo info;
    if (platform.inspect(spare, &info).is_ok() && info.kind == FileInfo::Kind::regular &&
        is_trusted_owner(traits, info.owner)) {
      (void)platform.remove_file(spare);  // one that stays is passed over by its random name
    }
  }
}

}  // namespace

bool create_spare_temporary(Platform& platform, const std::string& path, const FileMode& mode,
                            std::unique_ptr<WritableFile>* file, std::string* temporary) {
  if (platform.traits().short_names) return false;
  remove_spare_temporaries(platform, path);
  std::string tried = *temporary;
  for (int round = 0; round < kSpareNames; ++round) {
    // Only a name that someone holds is tried past; any other failure is
    // the directory's, and the same for every name.
    FileInfo there;
    if (!platform.inspect(tried, &there).is_ok() || there.kind == FileInfo::Kind::missing) break;
    std::uint64_t number = 0;
    if (!platform.random_number(&number).is_ok()) break;
    tried = spare_temporary_name_for(path, platform.traits(), number);
    if (platform.create_file(tried, mode, file).is_ok()) {
      *temporary = tried;
      return true;
    }
  }
  return false;
}

}  // namespace weekrun
