#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "common/verdict.h"
#include "platform/platform.h"

namespace weekrun {

// Whether a file of this owner may be trusted: root's or this account's, or
// any file on a system that keeps no owners.
bool is_trusted_owner(const SystemTraits& traits, const std::optional<std::uint64_t>& owner);

// Why a link entry may not be followed, or nothing where it may: it must
// be trusted and nobody else may re-point it (an access list on Windows may
// let others; a POSIX link changes only through its directory).
std::optional<std::string> link_refusal(const SystemTraits& traits, const FileInfo& link);

// Follows the link at `link`, whose content is `target`, to its end, only
// along a path that nobody but root and this account can change: every link
// of the chain theirs, and every directory it passes through theirs and
// writable by nobody else (a sticky directory may be, where the entry in it
// is theirs). Refuses a chain that ends on a directory or a device. `what`
// names the data file in every refusal.
Verdict follow_trusted_links(Platform& platform, const std::string& what, const std::string& link,
                             const std::string& target, std::string& end);

}  // namespace weekrun
