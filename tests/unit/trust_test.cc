#include "record/trust.h"

#include <gtest/gtest.h>

namespace weekrun {
namespace {

TEST(TrustedOwner, IsRootOrTheRunningAccountOrNoneWhereTheSystemKeepsNone) {
  constexpr std::uint64_t kUser = 1000, kOther = 54321;
  SystemTraits with_owners;
  with_owners.user = kUser;
  SystemTraits as_root;
  as_root.user = 0;
  const SystemTraits without_owners;  // DOS: no accounts at all
  const struct {
    const char* name;
    const SystemTraits& traits;
    std::optional<std::uint64_t> owner;
    bool trusted;
  } cases[] = {
      {"root's file", with_owners, 0, true},
      {"the account's own", with_owners, kUser, true},
      {"another user's", with_owners, kOther, false},
      {"another user's, run as root", as_root, kOther, false},
      {"root's, run as root", as_root, 0, true},
      {"a system without owners", without_owners, std::nullopt, true},
      // Owner numbers never make a stranger root's equal on a system with owners.
      {"a number where the account has none", without_owners, kOther, false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_trusted_owner(c.traits, c.owner), c.trusted) << c.name;
}

}  // namespace
}  // namespace weekrun
