#include "record/file_names.h"

#include "common/path_parts.h"
#include "common/text.h"
#include "record/long_names.h"

namespace weekrun {
namespace {

// `path` with a suffix, its file name cut where the whole would pass the
// system's limit for one name, and then marked with its digest where there
// is room for one; on 8.3 names the extension replaced.
std::string sibling_name(const std::string& path, const SystemTraits& traits,
                         std::string_view suffix, std::string_view short_extension) {
  const std::size_t name_length = file_name_of(path, traits.separators).size();
  const std::size_t name_start = path.size() - name_length;
  if (traits.short_names) {
    const std::size_t dot = path.find('.', name_start);
    return path.substr(0, dot) + '.' + std::string(short_extension);
  }
  const std::size_t limit = traits.name_limit;
  if (name_length + suffix.size() <= limit || suffix.size() >= limit) {
    return path + std::string(suffix);
  }
  return cut_to_fit(path, name_start, limit, suffix);
}

}  // namespace

std::string data_file_path_for(std::string_view own_path, const SystemTraits& traits) {
  const std::string_view name = file_name_of(own_path, traits.separators);
  // A dot that starts the name is no extension's.
  const std::size_t dot = name.rfind('.');
  const std::size_t end = dot == std::string_view::npos || dot == 0
                              ? own_path.size()
                              : own_path.size() - name.size() + dot;
  std::string path(own_path.substr(0, end));
  path += kDataExtension;
  return path;
}

std::string lock_name_for(const std::string& data_file, const SystemTraits& traits) {
  return sibling_name(data_file, traits, ".lock", "LCK");
}

std::string temporary_name_for(const std::string& file, const SystemTraits& traits) {
  return sibling_name(file, traits, ".tmp", "$$$");
}

std::string spare_temporary_name_for(const std::string& file, const SystemTraits& traits,
                                     std::uint64_t number) {
  std::string suffix = ".tmp.";
  // Sixteen digits, highest first and leading zeros kept, so the suffix always has 21 characters.
  for (int shift = 60; shift >= 0; shift -= 4)
    suffix += "0123456789abcdef"[(number >> shift) & 0xf];
  return sibling_name(file, traits, suffix, "$$$");
}

bool is_spare_temporary_name(const std::string& file, std::string_view name,
                             const SystemTraits& traits) {
  constexpr std::size_t kDigits = 16;
  const std::string any = spare_temporary_name_for(file, traits, 0);
  const std::string_view pattern = file_name_of(any, traits.separators);
  // On 8.3 names there are no spares: the pattern has no digits to match.
  if (name.size() != pattern.size() || pattern.size() < kDigits) return false;
  const std::size_t fixed = pattern.size() - kDigits;
  const bool same_start =
      traits.names_ignore_case
          ? lower_case(name.substr(0, fixed)) == lower_case(pattern.substr(0, fixed))
          : name.substr(0, fixed) == pattern.substr(0, fixed);
  return same_start &&
         name.substr(fixed).find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

bool name_fits(const std::string& path, const SystemTraits& traits) {
  return file_name_of(path, traits.separators).size() <= traits.name_limit;
}

}  // namespace weekrun
