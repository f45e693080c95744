#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace weekrun {

// What Windows's access rights on a file or directory mean for the trust
// rule that links, the lock and the data file are judged by. Pure, so that
// it is tested on every system; the Windows platform reads the security
// descriptor into these values.

// Who an owner or an access entry names.
enum class Account {
  administrators,  // Administrators, SYSTEM or TrustedInstaller: the system's own
  this_account,    // the account WEEKRUN runs as
  someone_else,
};

// One entry of a file's access list that allows something.
struct AllowedAccess {
  Account who;
  std::uint32_t mask;             // the rights it allows
  bool inherit_only = false;      // applies to what is made inside, not to this
  bool inherited_inside = false;  // given to what is made inside too
};

// The access rights by their Windows values.
namespace rights {
constexpr std::uint32_t kReadData = 0x0001;
constexpr std::uint32_t kWriteData = 0x0002;   // a directory: add a file
constexpr std::uint32_t kAppendData = 0x0004;  // a directory: add a subdirectory
constexpr std::uint32_t kReadExtendedAttributes = 0x0008;
constexpr std::uint32_t kWriteExtendedAttributes = 0x0010;
constexpr std::uint32_t kExecute = 0x0020;
constexpr std::uint32_t kDeleteChild = 0x0040;
constexpr std::uint32_t kReadAttributes = 0x0080;
constexpr std::uint32_t kWriteAttributes = 0x0100;
constexpr std::uint32_t kDelete = 0x00010000;
constexpr std::uint32_t kReadControl = 0x00020000;
constexpr std::uint32_t kWriteDac = 0x00040000;
constexpr std::uint32_t kWriteOwner = 0x00080000;
constexpr std::uint32_t kSynchronize = 0x00100000;
constexpr std::uint32_t kGenericAll = 0x10000000;
constexpr std::uint32_t kGenericExecute = 0x20000000;
constexpr std::uint32_t kGenericWrite = 0x40000000;
}  // namespace rights

struct Changeable {
  bool by_others = false;  // someone else may change it or what it holds
  // Others may only add entries, not move or remove those already there: a
  // directory that works as a sticky one.
  bool only_by_adding = false;
};

// A missing access list (a null DACL) lets everyone do everything.
Changeable changeable(const std::vector<AllowedAccess>& allowed, bool has_access_list,
                      bool is_directory);

// Whether someone else may get a handle to the file that does more than
// look at it: one that can hold a lock on it, or the rights to get one.
bool openable_by_others(const std::vector<AllowedAccess>& allowed, bool has_access_list);

// Where an access entry of this type names its account, counted from the
// entry's start, or nothing for an entry that allows nothing (a deny or an
// audit entry). Object entries name their account after the object types
// their flags say are present.
std::optional<std::size_t> allowing_entry_account_offset(std::uint8_t type,
                                                         std::uint32_t object_flags);

}  // namespace weekrun
