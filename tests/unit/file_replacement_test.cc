#include "record/file_replacement.h"

#include <gtest/gtest.h>

#include "fake_platform.h"

namespace weekrun {
namespace {

using testing::FakePlatform;

constexpr char kPath[] = "/opt/boot/weekrun.DAT";

TEST(ReplaceFile, KeepsThePermissionsOfTheFileItReplaces) {
  for (std::uint32_t mode : {0600u, 0644u, 0664u, 0640u}) {
    FakePlatform platform;
    platform.files[kPath] = "x";
    platform.permissions[kPath] = mode;
    EXPECT_TRUE(replace_file(platform, kPath, "y").status.is_ok());
    EXPECT_EQ(platform.permissions[kPath], mode);
  }
  FakePlatform special;  // never a set-user-ID file that someone else planted
  special.files[kPath] = "x";
  special.permissions[kPath] = 04755;
  EXPECT_TRUE(replace_file(special, kPath, "y").status.is_ok());
  EXPECT_EQ(special.permissions[kPath], 0755u);
}

}  // namespace
}  // namespace weekrun
