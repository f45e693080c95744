#include "record/file_replacement.h"

#include <gtest/gtest.h>

#include "fake_platform.h"

namespace weekrun {
namespace {

using testing::FakePlatform;

constexpr char kPath[] = "/opt/boot/weekrun.DAT";

TEST(ReplaceFile, KeepsThePermissionsOfTheFileItReplacesButNoneThatLetsOthersWrite) {
  const struct {
    std::uint32_t before, after;
  } cases[] = {
      {0600, 0600},  {0644, 0644},
      {0640, 0640},  {0664, 0644},  // the group could replace the record: no more
      {0666, 0644},                 // everyone could
      {0400, 0600},                 // the owner must be able to read and write it
      {04755, 0755},                // never a set-user-ID file that someone else planted
  };
  for (const auto& c : cases) {
    FakePlatform platform;
    platform.files[kPath] = "x";
    platform.permissions[kPath] = c.before;
    EXPECT_TRUE(replace_file(platform, kPath, "y").status.is_ok());
    EXPECT_EQ(platform.permissions[kPath], c.after) << std::oct << c.before;
  }
}

}  // namespace
}  // namespace weekrun
