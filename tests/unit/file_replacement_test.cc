#include "record/file_replacement.h"

#include <cstdio>
#include <map>

#include <gtest/gtest.h>

#include "fake_platform.h"

namespace weekrun {
namespace {

using testing::FakePlatform;

constexpr char kPath[] = "/opt/boot/weekrun.DAT";

// A new file gets no attribute (DOS would make it read-only), and the
// system's usual mode.
TEST(ReplaceFile, ANewFileGetsNoAttributeAndTheUsualMode) {
  FakePlatform platform;
  ASSERT_TRUE(replace_file(platform, kPath, "new").status.is_ok());
  EXPECT_EQ(platform.attributes[kPath], 0u);
  EXPECT_EQ(platform.files[kPath], "new");
}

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

constexpr char kTemporary[] = "/opt/boot/weekrun.DAT.tmp";
constexpr char kFirstSpare[] = "/opt/boot/weekrun.DAT.tmp.0000000000001234";

// Another account keeps the fixed temporary name: it plants it again right
// after each removal, or it cannot be removed at all. The replacement goes
// on under a name with a random part, and what was planted stays theirs.
TEST(ReplaceFile, ATemporaryNameSomeoneElseTakesNeverStopsIt) {
  const struct {
    const char* name;
    void (*plant)(FakePlatform&);
  } cases[] = {
      {"planted again in the gap",
       [](FakePlatform& p) {
         p.after_remove = [&p](const std::string& removed) {
           if (removed == kTemporary) p.links[kTemporary] = {"/etc/shadow", 54321};
         };
       }},
      {"a leftover that cannot be removed",
       [](FakePlatform& p) {
         p.files[kTemporary] = "theirs";
         p.failing[std::string("remove ") + kTemporary] = "Operation not permitted";
       }},
      {"all but the last of the spare names taken too",
       [](FakePlatform& p) {
         p.files[kTemporary] = "theirs";
         p.failing[std::string("remove ") + kTemporary] = "Operation not permitted";
         for (std::uint64_t n = 0x1234; n < 0x1234 + 7; ++n) {
           char name[64];
           std::snprintf(name, sizeof name, "/opt/boot/weekrun.DAT.tmp.%016llx",
                         static_cast<unsigned long long>(n));
           p.others[name] = FileInfo::Kind::other;
         }
       }},
      {"the first spare name taken too",
       [](FakePlatform& p) {
         p.files[kTemporary] = "theirs";
         p.failing[std::string("remove ") + kTemporary] = "Operation not permitted";
         p.others[kFirstSpare] = FileInfo::Kind::other;
       }},
  };
  for (const auto& c : cases) {
    FakePlatform platform;
    platform.files[kPath] = "old";
    c.plant(platform);
    const std::map<std::string, FakePlatform::Link> links = platform.links;
    EXPECT_TRUE(replace_file(platform, kPath, "new").status.is_ok()) << c.name;
    EXPECT_EQ(platform.files[kPath], "new") << c.name;
    // Nothing of ours is left beside it, and nothing of theirs is touched.
    for (const auto& [name, content] : platform.files) {
      if (name == kPath) continue;
      EXPECT_EQ(name, kTemporary) << c.name;
      EXPECT_EQ(content, "theirs") << c.name;
    }
    if (platform.links.count(kTemporary)) {
      EXPECT_EQ(platform.links[kTemporary].target, "/etc/shadow") << c.name;
    }
  }
}

// Runs killed while the fixed name was held left their spare files: the
// next run that needs one removes them first, so that at most one stands
// there, and only its own names of its own files.
TEST(ReplaceFile, SpareTemporaryFilesOfEarlierRunsGoBeforeAnotherIsMade) {
  FakePlatform platform;
  platform.files[kPath] = "old";
  platform.others[kTemporary] = FileInfo::Kind::directory;  // planted, and stays
  const std::string spare = std::string(kTemporary) + ".";
  for (const char* killed : {"00000000000000aa", "0123456789abcdef"}) {
    platform.files[spare + killed] = "day";
  }
  const std::map<std::string, std::string> kept = {
      {spare + "00000000000000bb", "another account's"},
      {spare + "00000000000000CC", "no name of ours"},
      {spare + "short", "no name of ours"},
      {"/opt/boot/other.DAT.tmp.00000000000000dd", "another record's"},
  };
  for (const auto& [name, content] : kept) platform.files[name] = content;
  platform.file_owners[spare + "00000000000000bb"] = 54321;
  platform.links[spare + "00000000000000ee"] = {"/etc/passwd", 0};
  ASSERT_TRUE(replace_file(platform, kPath, "new").status.is_ok());
  std::map<std::string, std::string> left = platform.files;
  left.erase(kPath);
  EXPECT_EQ(left, kept);
  EXPECT_EQ(platform.links.count(spare + "00000000000000ee"), 1u);
  EXPECT_EQ(platform.files[kPath], "new");
}

TEST(ReplaceFile, ATemporaryNameThatCannotBeHadAtAllIsTheFailureNamed) {
  const struct {
    const char* name;
    void (*set_up)(FakePlatform&);
    const char* about;
  } cases[] = {
      // Nobody holds the name: the directory refuses, and would every name.
      {"a directory that takes no new file",
       [](FakePlatform& p) { p.unchangeable["/opt/boot"] = "Read-only file system"; }, kTemporary},
      {"no random numbers",
       [](FakePlatform& p) {
         p.others[kTemporary] = FileInfo::Kind::directory;
         p.no_random = true;
       },
       kTemporary},
      {"every spare name taken",
       [](FakePlatform& p) {
         p.others[kTemporary] = FileInfo::Kind::directory;
         p.after_remove = nullptr;
         for (std::uint64_t n = 0x1234; n < 0x1234 + 8; ++n) {
           char name[64];
           std::snprintf(name, sizeof name, "/opt/boot/weekrun.DAT.tmp.%016llx",
                         static_cast<unsigned long long>(n));
           p.others[name] = FileInfo::Kind::other;
         }
       },
       kTemporary},
  };
  for (const auto& c : cases) {
    FakePlatform platform;
    platform.files[kPath] = "old";
    c.set_up(platform);
    const Replacement replaced = replace_file(platform, kPath, "new");
    EXPECT_FALSE(replaced.status.is_ok()) << c.name;
    EXPECT_EQ(replaced.status.file(), c.about) << c.name;
    EXPECT_EQ(platform.files[kPath], "old") << c.name;
  }
}

// A look at the file before it is replaced that fails is the failure: the
// file is not written without the mode it keeps.
TEST(ReplaceFile, ALookAtTheFileThatFailsIsTheFailure) {
  FakePlatform platform;
  platform.files[kPath] = "old";
  platform.permissions[kPath] = 0640;
  platform.unlookable[kPath] = "Permission denied";
  const Replacement replaced = replace_file(platform, kPath, "new");
  EXPECT_EQ(replaced.status.reason(), "Permission denied");
  EXPECT_EQ(replaced.status.file(), "");
  EXPECT_EQ(platform.files[kPath], "old");
  EXPECT_EQ(platform.writes, 0);
}

// Where an open file cannot be removed (Windows), a temporary whose write
// failed is closed before it goes: none is left behind.
TEST(ReplaceFile, AFailedWriteLeavesNoTemporaryWhereOpenFilesStay) {
  FakePlatform platform;
  platform.open_files_stay = true;
  platform.files[kPath] = "old";
  platform.failing[std::string("sync ") + kTemporary] = "The disk is full";
  const Replacement replaced = replace_file(platform, kPath, "new");
  EXPECT_EQ(replaced.status.reason(), "The disk is full");
  EXPECT_EQ(platform.files.count(kTemporary), 0u);
  EXPECT_EQ(platform.files[kPath], "old");
}

// On 8.3 names (DOS) the temporary keeps its fixed name: where it cannot be
// made, the reason is the removal's when a leftover could not be removed,
// else the create's, and nothing is written through a file never made.
TEST(ReplaceFile, On83NamesTheFailureIsTheStepThatFailed) {
  const struct {
    const char* name;
    const char* remove_failure;  // empty: nothing was there, or it went
    bool leftover;
    const char* reason;
  } cases[] = {
      {"a read-only leftover", "Access denied", true, "Access denied"},
      {"a full root directory", "", false, "Too many open files"},
      {"a leftover removed, then no room", "", true, "Too many open files"},
  };
  for (const auto& c : cases) {
    FakePlatform platform;
    platform.short_names = true;
    platform.separator_characters = "\\";
    platform.files["C:\\UTIL\\WEEKRUN.DAT"] = "old";
    if (c.leftover) platform.files["C:\\UTIL\\WEEKRUN.$$$"] = "half";
    if (*c.remove_failure) platform.failing["remove C:\\UTIL\\WEEKRUN.$$$"] = c.remove_failure;
    platform.failing["create C:\\UTIL\\WEEKRUN.$$$"] = "Too many open files";
    const Replacement replaced = replace_file(platform, "C:\\UTIL\\WEEKRUN.DAT", "new");
    EXPECT_EQ(replaced.status.reason(), c.reason) << c.name;
    EXPECT_EQ(replaced.status.file(), "C:\\UTIL\\WEEKRUN.$$$") << c.name;
    EXPECT_EQ(platform.files["C:\\UTIL\\WEEKRUN.DAT"], "old") << c.name;
  }
}

// DOS has one user, and finds an interrupted replacement by the fixed name.
TEST(ReplaceFile, On83NamesTheTemporaryNameIsAlwaysTheFixedOne) {
  FakePlatform platform;
  platform.short_names = true;
  platform.separator_characters = "\\";
  platform.files["C:\\UTIL\\WEEKRUN.DAT"] = "old";
  platform.others["C:\\UTIL\\WEEKRUN.$$$"] = FileInfo::Kind::directory;
  const Replacement replaced = replace_file(platform, "C:\\UTIL\\WEEKRUN.DAT", "new");
  EXPECT_FALSE(replaced.status.is_ok());
  EXPECT_EQ(replaced.status.file(), "C:\\UTIL\\WEEKRUN.$$$");
  EXPECT_EQ(platform.next_random, 0x1234u);
}

}  // namespace
}  // namespace weekrun
