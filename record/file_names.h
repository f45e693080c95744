#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace weekrun {

// Every name the program makes from its own path, in one place.

// The data file's extension.
constexpr char kDataExtension[] = ".DAT";

// The data file lies beside the program: its name's extension becomes DAT,
// or ".DAT" is appended to a name without one.
std::string data_file_path_for(std::string_view own_path, const SystemTraits& traits);

// The lock beside the data file's name: NAME.DAT.lock (NAME.LCK on a system
// of 8.3 names).
std::string lock_name_for(const std::string& data_file, const SystemTraits& traits);

// The temporary file beside the file it replaces: NAME.DAT.tmp (NAME.$$$ on
// a system of 8.3 names).
std::string temporary_name_for(const std::string& file, const SystemTraits& traits);

// Another temporary name beside it, with a random part: NAME.DAT.tmp.HEX,
// for when someone else holds the fixed one.
std::string spare_temporary_name_for(const std::string& file, const SystemTraits& traits,
                                     std::uint64_t number);

// Whether `name` (a name in the file's directory) is one of those spare
// temporary names of the file.
bool is_spare_temporary_name(const std::string& file, std::string_view name,
                             const SystemTraits& traits);

// Whether the system can take the file's own name at all.
bool name_fits(const std::string& path, const SystemTraits& traits);

}  // namespace weekrun
