/*
 * Tests the judgement of Windows access lists from plain account and mask values, so no real file
 * or list is needed. One table asks whether other accounts may change a file or folder, another
 * whether they may open a file in a way that lets them hold or remove its lock. The last checks
 * where an allowing entry keeps its account, which has to be found before the entry can be judged.
 */
#include "platform/windows/windows_rights.h"

#include <gtest/gtest.h>

namespace weekrun {
namespace {

using namespace rights;
constexpr std::uint32_t kRead = 0x00120089;    // FILE_GENERIC_READ
// Compared with kFull, this lacks 0x000c0040: the rights to change the access list, to take
// ownership and to delete a folder's children.
constexpr std::uint32_t kModify = 0x001301bf;  // what icacls calls (M)
constexpr std::uint32_t kFull = 0x001f01ff;    // (F)
constexpr std::uint32_t kReadExecute = 0x001200a9;
// A generic right has a bit of its own and shares none with kRead, so it has to be recognised
// separately.
constexpr std::uint32_t kGenericRead = 0x80000000;

// The last two fields stay at their defaults. When set, the first limits the entry to what is
// inside the folder, and the second hands it on to what is made there.
AllowedAccess others(std::uint32_t mask) { return {Account::someone_else, mask}; }
AllowedAccess others_inside(std::uint32_t mask) {  // (OI)(CI)(IO)
  return {Account::someone_else, mask, true, true};
}

// Any one changing right held by someone else is enough for by_others. only_by_adding narrows that
// answer: it is true only for a folder where others may do no more than make folders and no
// changing right is handed to those.
TEST(WindowsRights, OnlyAdministratorsSystemAndThisAccountMayChangeATrustedFile) {
  const struct {
    const char* name;
    std::vector<AllowedAccess> allowed;
    // An empty vector alone is ambiguous: without a list Windows grants everyone everything, with
    // an empty one it grants nothing. The directory flag matters because kAppendData means making
    // subfolders in a folder but changing the contents of a file, so the same mask gives {true,
    // true} for one and {true, false} for the other.
    bool has_list, directory;
    Changeable expected;
  } cases[] = {
      {"the folder the recipe makes",
       {{Account::administrators, kFull}, {Account::someone_else, kReadExecute, false, true}},
       true,
       true,
       {false, false}},
      {"a folder under C:\\ with inherited Modify for Authenticated Users",
       {{Account::administrators, kFull}, others(kModify)},
       true,
       true,
       {true, false}},
      // Every entry made there, an administrator's junction too, is given
      // Modify for those users: they may re-point it.
      {"C:\\ itself: users may make folders, and Modify is handed to what is made",
       {{Account::administrators, kFull},
        others(kReadExecute),
        others(kAppendData),
        others_inside(kModify)},
       true,
       true,
       {true, false}},
      {"a folder where others may only make folders, which are theirs alone",
       {{Account::administrators, kFull}, others(kAppendData), others(kReadExecute)},
       true,
       true,
       {true, true}},
      // Adding to a file is changing it: what others add there, anyone may add to.
      {"a folder where others may make folders, a right it hands to what is made",
       {{Account::administrators, kFull}, {Account::someone_else, kAppendData, false, true}},
       true,
       true,
       {true, false}},
      {"a folder that hands Modify to what is made, where only administrators make",
       {{Account::administrators, kFull}, others_inside(kModify)},
       true,
       true,
       {false, false}},
      // Enough, while it is empty, to make the folder a junction.
      {"a folder others may write the attributes of",
       {others(kWriteAttributes)},
       true,
       true,
       {true, false}},
      {"a folder others may add files to", {others(kWriteData)}, true, true, {true, false}},
      {"a folder others may write extended attributes of",
       {others(kWriteExtendedAttributes)},
       true,
       true,
       {true, false}},
      {"a folder whose entries others may remove",
       {others(kDeleteChild)},
       true,
       true,
       {true, false}},
      {"a folder others may write in general", {others(kGenericWrite)}, true, true, {true, false}},
      {"a folder whose owner others may take", {others(kWriteOwner)}, true, true, {true, false}},
      {"a file others may write", {others(kWriteData | kRead)}, true, false, {true, false}},
      {"a file others may add to", {others(kAppendData)}, true, false, {true, false}},
      {"a file whose attributes others may write (a link's, re-pointed)",
       {others(kWriteAttributes)},
       true,
       false,
       {true, false}},
      {"a file others may only read", {others(kRead)}, true, false, {false, false}},
      {"a file others may delete", {others(kDelete)}, true, false, {true, false}},
      {"a file whose rights others may change", {others(kWriteDac)}, true, false, {true, false}},
      {"a file others may do everything to", {others(kGenericAll)}, true, false, {true, false}},
      {"a file whose entry for others applies only inside",
       {others_inside(kFull)},
       true,
       false,
       {false, false}},
      {"this account's own full control",
       {{Account::this_account, kFull}},
       true,
       false,
       {false, false}},
      {"no access list at all: everyone may do everything", {}, false, false, {true, false}},
      {"an empty access list: nobody may", {}, true, true, {false, false}},
  };
  for (const auto& c : cases) {
    const Changeable got = changeable(c.allowed, c.has_list, c.directory);
    // The two answers are compared separately, so that a failure shows which one is wrong.
    EXPECT_EQ(got.by_others, c.expected.by_others) << c.name;
    EXPECT_EQ(got.only_by_adding, c.expected.only_by_adding) << c.name;
  }
}

// A read handle is enough to hold a byte-range lock.
TEST(WindowsRights, ALockIsPrivateOnlyWhereOthersMayDoNoMoreThanLookAtIt) {
  // This question is stricter than changeable: reading is harmless there but counts here.
  // kReadExecute contains the right to read data, so the entry inherited from the recipe's folder
  // already exposes the lock. Rights that only look at attributes or at the access list, or that
  // run the file, do not.
  const struct {
    const char* name;
    std::vector<AllowedAccess> allowed;
    // Without a list everyone may open the file, so the empty vector must give true. An entry that
    // applies only inside grants nothing on the file itself, even with kFull.
    bool has_list;
    bool expected;
  } cases[] = {
      {"read and run for Users, inherited from the recipe's folder",
       {{Account::administrators, kFull}, {Account::someone_else, kReadExecute, false, true}},
       true,
       true},
      {"generic read", {others(kGenericRead)}, true, true},
      {"read data alone", {others(kReadData)}, true, true},
      {"write data alone", {others(kWriteData)}, true, true},
      {"the rights to give oneself more", {others(kWriteDac)}, true, true},
      {"delete: the lock taken away", {others(kDelete)}, true, true},
      {"the rights to look: attributes, rights, run",
       {others(kReadControl | kSynchronize | kReadAttributes | kReadExtendedAttributes | kExecute |
               kGenericExecute)},
       true,
       false},
      {"what the program gives it: SYSTEM, Administrators and this account",
       {{Account::administrators, kFull}, {Account::this_account, kFull}},
       true,
       false},
      {"an entry for others that applies only inside", {others_inside(kFull)}, true, false},
      {"no access list at all", {}, false, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(openable_by_others(c.allowed, c.has_list), c.expected) << c.name;
  }
}

// The offset follows from the entry's layout: a 4-byte header and a 4-byte mask put the account at
// 8. An object entry adds 4 bytes of flags, giving 12, and 16 for each type identifier its flags
// say is present, giving 28 or 44. Flags 0x1 and 0x2 both give 28, since an absent identifier
// takes no space. Entries that deny or audit have no offset, as they allow nothing.
TEST(WindowsRights, EveryKindOfEntryThatAllowsNamesItsAccount) {
  const struct {
    const char* name;
    std::uint8_t type;
    std::uint32_t object_flags;
    std::optional<std::size_t> expected;
  } cases[] = {
      {"allowed", 0x00, 0, 8},
      {"allowed with a callback", 0x09, 0, 8},
      {"allowed for an object, no types", 0x05, 0, 12},
      {"allowed for an object type", 0x05, 0x1, 28},
      {"allowed for an inherited object type", 0x05, 0x2, 28},
      {"allowed for both", 0x05, 0x3, 44},
      {"allowed for an object, with a callback", 0x0b, 0x3, 44},
      {"denied", 0x01, 0, std::nullopt},
      {"denied for an object", 0x06, 0x3, std::nullopt},
      {"audit", 0x02, 0, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(allowing_entry_account_offset(c.type, c.object_flags), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace weekrun
