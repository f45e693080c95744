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

}  // namespace weekrun
