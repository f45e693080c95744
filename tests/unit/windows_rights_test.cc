#include "platform/windows_rights.h"

#include <gtest/gtest.h>

namespace weekrun {
namespace {

using namespace rights;
constexpr std::uint32_t kRead = 0x00120089;    // FILE_GENERIC_READ
constexpr std::uint32_t kModify = 0x001301bf;  // what icacls calls (M)
constexpr std::uint32_t kFull = 0x001f01ff;    // (F)
constexpr std::uint32_t kReadExecute = 0x001200a9;

TEST(WindowsRights, OnlyAdministratorsSystemAndThisAccountMayChangeATrustedFile) {
  const struct {
    const char* name;
    std::vector<AllowedAccess> allowed;
    bool has_list, directory;
    Changeable expected;
  } cases[] = {
      {"the folder the recipe makes",
       {{Account::administrators, kFull}, {Account::someone_else, kReadExecute}},
       true,
       true,
       {false, false}},
      {"a folder under C:\\ with inherited Modify for Authenticated Users",
       {{Account::administrators, kFull}, {Account::someone_else, kModify}},
       true,
       true,
       {true, false}},
      {"C:\\ itself: users may make folders, not remove others'",
       {{Account::administrators, kFull},
        {Account::someone_else, kReadExecute},
        {Account::someone_else, kAppendData},
        {Account::someone_else, kFull, true}},
       true,
       true,
       {true, true}},
      {"a file others may write",
       {{Account::someone_else, kWriteData | kRead}},
       true,
       false,
       {true, false}},
      {"a file others may only read",
       {{Account::someone_else, kRead}},
       true,
       false,
       {false, false}},
      {"a file others may delete", {{Account::someone_else, kDelete}}, true, false, {true, false}},
      {"a file whose rights others may change",
       {{Account::someone_else, kWriteDac}},
       true,
       false,
       {true, false}},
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
    EXPECT_EQ(got.by_others, c.expected.by_others) << c.name;
    EXPECT_EQ(got.only_by_adding, c.expected.only_by_adding) << c.name;
  }
}

}  // namespace
}  // namespace weekrun
