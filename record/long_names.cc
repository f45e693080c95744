/*
 * Shortens a file name so that it and its suffix fill the limit exactly, keeping the suffix whole.
 */
#include "record/long_names.h"

#include <cstdint>

namespace weekrun {
namespace {

// Sixteen hex digits of the whole name (FNV-1a).
std::string digest_of(std::string_view name) {
  std::uint64_t hash = 14695981039346656037ull;
  for (unsigned char c : name) hash = (hash ^ c) * 1099511628211ull;
  std::string digits = "~";
  for (int shift = 60; shift >= 0; shift -= 4) digits += "0123456789abcdef"[(hash >> shift) & 0xf];
  return digits;
}

}  // namespace

std::string cut_to_fit(const std::string& path, std::size_t name_start, std::size_t limit,
                       std::string_view suffix) {
  const std::string digest = digest_of(std::string_view(path).substr(name_start));
  // The digest takes 17 characters with its tilde: limit 255 and ".lock" leave 233 of the name.
  // Strictly less, so at least one character of the name stays.
  if (suffix.size() + digest.size() < limit) {
    return path.substr(0, name_start + limit - suffix.size() - digest.size()) + digest +
           std::string(suffix);
  }
  return path.substr(0, name_start + limit - suffix.size()) + std::string(suffix);
}

}  // namespace weekrun
