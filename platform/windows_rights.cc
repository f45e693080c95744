/*
 * Judges from the access entries whether someone else may change a file or directory, and whether
 * a directory lets them do no more than add entries.
 */
#include "platform/windows_rights.h"

namespace weekrun {

Changeable changeable(const std::vector<AllowedAccess>& allowed, bool has_access_list,
                      bool is_directory) {
  using namespace rights;
  if (!has_access_list) return {true, false};
  // Rights that replace, remove or take over what is there.
  const std::uint32_t takes_over =
      kDelete | kWriteDac | kWriteOwner | kGenericAll |
      (is_directory ? kDeleteChild : kWriteData | kAppendData | kGenericWrite);
  const std::uint32_t adds = is_directory ? kWriteData | kAppendData | kGenericWrite : 0;
  Changeable result;
  for (const AllowedAccess& entry : allowed) {
    if (entry.inherit_only || entry.who != Account::someone_else) continue;
    if (entry.mask & takes_over) return {true, false};
    // The scan goes on, because a later entry may still allow a takeover, which outweighs adding.
    if (entry.mask & adds) result = {true, true};
  }
  return result;
}

}  // namespace weekrun
