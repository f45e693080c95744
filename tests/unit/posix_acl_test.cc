/*
 * Builds access control lists as raw bytes and checks what acl_lets_others_write answers about
 * them for one account. Each test describes a list as entries, acl() lays them out behind a
 * version, and the bytes go in with kMe as the account that asks. The answer is an optional, so a
 * list that cannot be understood is kept apart from one that lets nobody else write.
 */
#include "platform/linux/posix_acl.h"

#include <gtest/gtest.h>

#include <vector>

namespace weekrun {
namespace {

struct Entry {
  std::uint16_t tag, permissions;
  std::uint32_t id;
};

// The layout is 4 bytes of version and then 8 for each entry, so three entries make 4 + 3 * 8 = 28
// bytes.
std::vector<unsigned char> acl(std::vector<Entry> entries, std::uint32_t version = 2) {
  std::vector<unsigned char> bytes;
  const auto put = [&](std::uint32_t value, int count) {
    // The low byte goes first whatever the machine's own order: put(0x0120, 2) appends 0x20, then
    // 0x01.
    for (int i = 0; i < count; ++i) bytes.push_back(static_cast<unsigned char>(value >> (8 * i)));
  };
  put(version, 4);
  for (const Entry& e : entries) {
    put(e.tag, 2);
    put(e.permissions, 2);
    put(e.id, 4);
  }
  return bytes;
}

constexpr std::uint32_t kMe = 1000;
constexpr std::uint32_t kNone = 0xffffffff;  // the id of the entries that have none

// Permission 6 holds the write bit, 2, and 4 does not. A named user with 6 under a mask of 4 is
// left with 6 & 4 = 4 and cannot write, while the entry for all others, tag 0x20, is not cut by
// the mask.
TEST(PosixAcl, OthersWriteOnlyWhereAnEntryAndTheMaskBothLetThem) {
  const struct {
    const char* name;
    std::vector<Entry> entries;
    bool others_write;
  } cases[] = {
      {"owner only", {{1, 6, kNone}, {4, 4, kNone}, {0x20, 4, kNone}}, false},
      {"a named user who writes",
       {{1, 6, kNone}, {2, 6, 54321}, {4, 4, kNone}, {0x10, 6, kNone}, {0x20, 4, kNone}},
       true},
      {"a named user whom the mask keeps from writing",
       {{1, 6, kNone}, {2, 6, 54321}, {4, 4, kNone}, {0x10, 4, kNone}, {0x20, 4, kNone}},
       false},
      {"root named",
       {{1, 6, kNone}, {2, 6, 0}, {4, 4, kNone}, {0x10, 6, kNone}, {0x20, 4, kNone}},
       false},
      {"this account named",
       {{1, 6, kNone}, {2, 6, kMe}, {4, 4, kNone}, {0x10, 6, kNone}, {0x20, 4, kNone}},
       false},
      {"a named group who writes",
       {{1, 6, kNone}, {4, 4, kNone}, {8, 6, 100}, {0x10, 6, kNone}, {0x20, 4, kNone}},
       true},
      {"the owning group writes, no mask", {{1, 6, kNone}, {4, 6, kNone}, {0x20, 4, kNone}}, true},
      {"others write, whatever the mask",
       {{1, 6, kNone}, {4, 4, kNone}, {0x10, 0, kNone}, {0x20, 2, kNone}},
       true},
  };
  for (const auto& c : cases) {
    const std::vector<unsigned char> bytes = acl(c.entries);
    EXPECT_EQ(acl_lets_others_write(bytes.data(), bytes.size(), kMe), c.others_write) << c.name;
  }
}

// Every byte of a field counts: ids past 24 bits, tags and versions with
// a high byte; a list of the header alone lets nobody write.
TEST(PosixAcl, EachFieldIsReadWhole) {
  const std::vector<unsigned char> header_only = acl({});
  EXPECT_EQ(acl_lets_others_write(header_only.data(), header_only.size(), kMe),
            std::optional<bool>(false));
  // Without their top byte these ids would read as 0 and 1000, root and this account, and the
  // answer would wrongly be false.
  for (const std::uint32_t other : {0x01000000u, 0x01000000u + kMe}) {
    const std::vector<unsigned char> bytes =
        acl({{1, 6, kNone}, {2, 6, other}, {4, 4, kNone}, {0x10, 6, kNone}, {0x20, 4, kNone}});
    EXPECT_EQ(acl_lets_others_write(bytes.data(), bytes.size(), kMe), std::optional<bool>(true))
        << std::hex << other;
  }
  // The low byte alone, 0x20, would pass for a known tag.
  const std::vector<unsigned char> high_tag = acl({{1, 6, kNone}, {0x0120, 4, kNone}});
  EXPECT_EQ(acl_lets_others_write(high_tag.data(), high_tag.size(), kMe), std::nullopt);
  const std::vector<unsigned char> high_version = acl({{1, 6, kNone}}, 0x01000002);
  EXPECT_EQ(acl_lets_others_write(high_version.data(), high_version.size(), kMe), std::nullopt);
}

TEST(PosixAcl, BytesOfNoKnownFormAreNoAnswer) {
  const std::vector<unsigned char> old_version = acl({{1, 6, kNone}}, 1);
  EXPECT_EQ(acl_lets_others_write(old_version.data(), old_version.size(), kMe), std::nullopt);
  std::vector<unsigned char> cut = acl({{1, 6, kNone}});
  // One entry makes 12 bytes; with 11 the last field is incomplete.
  cut.pop_back();
  EXPECT_EQ(acl_lets_others_write(cut.data(), cut.size(), kMe), std::nullopt);
  const std::vector<unsigned char> unknown_tag = acl({{0x40, 6, kNone}});
  EXPECT_EQ(acl_lets_others_write(unknown_tag.data(), unknown_tag.size(), kMe), std::nullopt);
  EXPECT_EQ(acl_lets_others_write(nullptr, 0, kMe), std::nullopt);
}

}  // namespace
}  // namespace weekrun
