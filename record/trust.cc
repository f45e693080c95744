#include "record/trust.h"

namespace weekrun {

bool is_trusted_owner(const SystemTraits& traits, const std::optional<std::uint64_t>& owner) {
  return !owner || *owner == 0 || owner == traits.user;
}

}  // namespace weekrun
