#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace weekrun {

// Whether a POSIX access list, as Linux keeps it in the extended attribute
// system.posix_acl_access, lets anyone but root and `user` write: a named
// user or group, the owning group or others with write that the mask does
// not take away. Empty where the bytes are no access list of a known form.
std::optional<bool> acl_lets_others_write(const unsigned char* data, std::size_t size,
                                          std::uint32_t user);

}  // namespace weekrun
