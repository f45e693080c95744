#include "record/data_file.h"

#include <gtest/gtest.h>

#include "fake_platform.h"

namespace weekrun {
namespace {

using testing::FakePlatform;
using Kind = FileInfo::Kind;

TEST(DataFilePath, ReplacesOrAddsTheExtension) {
  const struct {
    const char* own;
    const char* data;
  } cases[] = {
      {"C:\\UTIL\\WEEKRUN.EXE", "C:\\UTIL\\WEEKRUN.DAT"},
      {"C:\\UTIL\\WEEKR#2.EXE", "C:\\UTIL\\WEEKR#2.DAT"},
      {"/opt/boot/WEEKRUN.EXE", "/opt/boot/WEEKRUN.DAT"},
      {"/usr/local/bin/weekrun", "/usr/local/bin/weekrun.DAT"},
      {"/home/me/weekrun1", "/home/me/weekrun1.DAT"},
      {"/home/me/weekrun2", "/home/me/weekrun2.DAT"},
      {"/opt/v1.2/weekrun", "/opt/v1.2/weekrun.DAT"},
      {"C:\\v1.2\\weekrun", "C:\\v1.2\\weekrun.DAT"},
      {"/opt/.weekrun", "/opt/.weekrun.DAT"},
      {"/opt/weekrun.", "/opt/weekrun.DAT"},
      {"/opt/weekrun.tar.x", "/opt/weekrun.tar.DAT"},
      {"weekrun", "weekrun.DAT"},
  };
  for (const auto& c : cases) EXPECT_EQ(data_file_path_for(c.own), c.data) << c.own;
}
TEST(DirectoryOf, EitherSeparatorCounts) {
  EXPECT_EQ(directory_of("/opt/boot/weekrun.DAT"), "/opt/boot");
  EXPECT_EQ(directory_of("/weekrun.DAT"), "/");
  EXPECT_EQ(directory_of("C:\\UTIL\\WEEKRUN.DAT"), "C:\\UTIL");
  EXPECT_EQ(directory_of("weekrun.DAT"), ".");
}

constexpr char kPath[] = "/opt/boot/weekrun.DAT";
constexpr std::uint64_t kRoot = 0, kOther = 54321;

struct Located {
  Verdict verdict;
  std::string target;
  std::string printed;
};

Located locate(FakePlatform& platform, const std::string& own = "/opt/boot/weekrun") {
  DataFile data_file{kPath, {}};
  const Verdict verdict = locate_data_file(platform, own, data_file);
  return {verdict, data_file.target, platform.output};
}

std::string refusal(const std::string& detail) {
  return "\n\n    Cannot use the data file /opt/boot/weekrun.DAT: " + detail +
         ".  Program WEEKRUN halted. \n\n";
}

TEST(LocateDataFile, FindsAFileOrNoneAndFollowsTrustedLinks) {
  const struct {
    const char* name;
    std::uint64_t link_owner, directory_owner, user;
    const char* target;
  } cases[] = {
      {"our own link", kRoot, kRoot, kRoot, "/var/lib/weekrun/weekrun.DAT"},
      {"a link of the directory's owner", kOther, kOther, kRoot, "/var/lib/weekrun/weekrun.DAT"},
      {"a user's own link, run by that user", kOther, kRoot, kOther,
       "/var/lib/weekrun/weekrun.DAT"},
  };
  for (const auto& c : cases) {
    FakePlatform platform;
    platform.user_id = c.user;
    platform.directory_owners["/opt/boot"] = c.directory_owner;
    platform.links[kPath] = {"/var/lib/weekrun/weekrun.DAT", c.link_owner};
    const Located found = locate(platform);
    EXPECT_EQ(found.verdict, Verdict::go_on) << c.name;
    EXPECT_EQ(found.target, c.target) << c.name;
    EXPECT_EQ(found.printed, "") << c.name;
  }

  FakePlatform plain;
  plain.files[kPath] = "x";
  EXPECT_EQ(locate(plain).target, kPath);
  FakePlatform none;
  EXPECT_EQ(locate(none).target, kPath);

  FakePlatform chain;  // a relative link, then another, ending at a file
  chain.links[kPath] = {"store/first.DAT", kRoot};
  chain.links["/opt/boot/store/first.DAT"] = {"../real.DAT", kRoot};
  chain.files["/opt/boot/store/../real.DAT"] = "x";
  EXPECT_EQ(locate(chain).target, "/opt/boot/store/../real.DAT");
}

TEST(LocateDataFile, RefusesWhatARunMustNotTouch) {
  const struct {
    const char* name;
    void (*plant)(FakePlatform&);
    std::string detail;
  } cases[] = {
      {"another user's link in a root directory",
       [](FakePlatform& p) { p.links[kPath] = {"/etc/shadow", kOther}; },
       "/opt/boot/weekrun.DAT: a symbolic link that belongs to another user"},
      {"another user's link further down the chain",
       [](FakePlatform& p) {
         p.links[kPath] = {"/tmp/x.DAT", kRoot};
         p.links["/tmp/x.DAT"] = {"/etc/shadow", kOther};
       },
       "/tmp/x.DAT: a symbolic link that belongs to another user"},
      {"a directory", [](FakePlatform& p) { p.others[kPath] = Kind::directory; },
       "not a regular file"},
      {"a device at the end of a link",
       [](FakePlatform& p) {
         p.links[kPath] = {"/opt/boot/null", kRoot};
         p.others["/opt/boot/null"] = Kind::other;
       },
       "/opt/boot/null: not a regular file"},
      {"a loop of links", [](FakePlatform& p) { p.links[kPath] = {"weekrun.DAT", kRoot}; },
       "too many levels of symbolic links"},
  };
  for (const auto& c : cases) {
    FakePlatform platform;
    c.plant(platform);
    const Located found = locate(platform);
    EXPECT_EQ(found.verdict, Verdict::stop) << c.name;
    EXPECT_EQ(found.printed, refusal(c.detail)) << c.name;
    EXPECT_EQ(platform.writes, 0) << c.name;
  }
}

TEST(LocateDataFile, RefusesAProgramWhoseOwnNameIsItsDataFile) {
  FakePlatform platform;
  EXPECT_EQ(locate(platform, kPath).printed, refusal("it would be the program itself"));

  FakePlatform windows;
  windows.ignore_case = true;
  EXPECT_EQ(locate(windows, "/opt/boot/weekrun.dat").verdict, Verdict::stop);
  FakePlatform linux;
  EXPECT_EQ(locate(linux, "/opt/boot/weekrun.dat").verdict, Verdict::go_on);
}

}  // namespace
}  // namespace weekrun
