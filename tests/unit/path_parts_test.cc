/*
 * Checks that a path's directory ends at its last separator, the caller saying which characters
 * separate.
 */
#include "record/path_parts.h"

#include <gtest/gtest.h>

namespace weekrun {
namespace {

constexpr char kUnix[] = "/";
constexpr char kWindows[] = "\\/";

TEST(DirectoryOf, CutsAtTheLastSeparator) {
  EXPECT_EQ(directory_of("/opt/boot/weekrun.DAT", kUnix), "/opt/boot");
  EXPECT_EQ(directory_of("/weekrun.DAT", kUnix), "/");
  EXPECT_EQ(directory_of("weekrun.DAT", kUnix), ".");
  EXPECT_EQ(directory_of("/opt/sub\\y.DAT", kUnix), "/opt");
  EXPECT_EQ(directory_of("C:\\UTIL\\WEEKRUN.DAT", kWindows), "C:\\UTIL");
  // A drive root keeps its separator, since C: alone means the drive's current directory.
  EXPECT_EQ(directory_of("C:\\WEEKRUN.DAT", kWindows), "C:\\");
}

}  // namespace
}  // namespace weekrun
