#include "common/path_parts.h"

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

TEST(JoinPath, PutsOneSeparatorBetweenAndNoneBeforeANameWithoutDirectory) {
  EXPECT_EQ(join_path("/opt/boot", "x", kUnix), "/opt/boot/x");
  EXPECT_EQ(join_path("/", "x", kUnix), "/x");
  EXPECT_EQ(join_path("C:\\", "X", kWindows), "C:\\X");
  EXPECT_EQ(join_path("C:\\UTIL", "X", kWindows), "C:\\UTIL\\X");
  EXPECT_EQ(join_path("", "job", kUnix), "job");  // relative stays relative
}

TEST(RootOf, IsASeparatorOrADriveAndItsSeparator) {
  const struct {
    const char* path;
    const char* separators;
    const char* root;
  } cases[] = {
      {"/opt/boot", kUnix, "/"},    {"opt/boot", kUnix, ""},
      {"C:\\", kWindows, "C:\\"},   {"C:\\UTIL", kWindows, "C:\\"},
      {"C:/UTIL", kWindows, "C:/"}, {"C:UTIL", kWindows, ""},
      {"C:", kWindows, ""},         {"\\UTIL", kWindows, "\\"},
      {"C:\\UTIL", kUnix, ""},  // a backslash is a name's character on Linux
  };
  for (const auto& c : cases) EXPECT_EQ(root_of(c.path, c.separators), c.root) << c.path;
  EXPECT_EQ(names_of("C:\\", kWindows), std::vector<std::string>{});
}

}  // namespace
}  // namespace weekrun
