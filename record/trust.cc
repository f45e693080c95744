/*
 * Judges entries by their owner and by who else may write them.
 */
#include "record/trust.h"

namespace weekrun {

bool is_trusted_owner(const SystemTraits& traits, const std::optional<std::uint64_t>& owner) {
  return !owner || *owner == 0 || owner == traits.user;
}

std::optional<std::string> link_refusal(const SystemTraits& traits, const FileInfo& link) {
  // The owner is judged first, so a link that fails both tests is refused for its owner.
  if (!is_trusted_owner(traits, link.owner)) return "a symbolic link that belongs to another user";
  if (link.writable_by_others) return "a symbolic link that others can change";
  return std::nullopt;
}

}  // namespace weekrun
