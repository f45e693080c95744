#include "platform/windows/windows_rights.h"

namespace weekrun {

Changeable changeable(const std::vector<AllowedAccess>& allowed, bool has_access_list,
                      bool is_directory) {
  using namespace rights;
  if (!has_access_list) return {true, false};
  // Rights that change, replace, remove or redirect what is there: write
  // data or attributes are enough to make an empty folder a junction.
  const std::uint32_t redirects = kWriteData | kWriteAttributes | kWriteExtendedAttributes |
                                  kDelete | kWriteDac | kWriteOwner | kGenericAll | kGenericWrite;
  const std::uint32_t takes_over = redirects | (is_directory ? kDeleteChild : kAppendData);
  const std::uint32_t adds = is_directory ? kAppendData : 0;
  bool others_add = false;
  bool others_own_new_entries = false;
  for (const AllowedAccess& entry : allowed) {
    if (entry.who != Account::someone_else) continue;
    // What others may do to whatever is made inside.
    if (is_directory && (entry.inherited_inside || entry.inherit_only) &&
        (entry.mask & (redirects | kAppendData))) {
      others_own_new_entries = true;
    }
    if (entry.inherit_only) continue;
    if (entry.mask & takes_over) return {true, false};
    if (entry.mask & adds) others_add = true;
  }
  if (!others_add) return {};
  // Where what others may add is theirs to change but nothing else is, the
  // directory works as a sticky one; where every new entry is theirs to
  // change, whoever made it, it does not.
  return {true, !others_own_new_entries};
}

bool openable_by_others(const std::vector<AllowedAccess>& allowed, bool has_access_list) {
  using namespace rights;
  if (!has_access_list) return true;
  const std::uint32_t looks = kReadControl | kSynchronize | kReadAttributes |
                              kReadExtendedAttributes | kExecute | kGenericExecute;
  for (const AllowedAccess& entry : allowed) {
    if (entry.inherit_only || entry.who != Account::someone_else) continue;
    if (entry.mask & ~looks) return true;
  }
  return false;
}

std::optional<std::size_t> allowing_entry_account_offset(std::uint8_t type,
                                                         std::uint32_t object_flags) {
  constexpr std::size_t kHeaderAndMask = 8;
  constexpr std::size_t kGuid = 16;
  switch (type) {
    case 0x00:  // allowed
    case 0x09:  // allowed with a callback
      return kHeaderAndMask;
    case 0x05:                                  // allowed for an object type
    case 0x0b: {                                // allowed for an object type, with a callback
      std::size_t offset = kHeaderAndMask + 4;  // the flags
      if (object_flags & 0x1) offset += kGuid;  // the object type
      if (object_flags & 0x2) offset += kGuid;  // the inherited object type
      return offset;
    }
    default:
      return std::nullopt;
  }
}

}  // namespace weekrun
