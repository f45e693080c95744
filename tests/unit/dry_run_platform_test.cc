/*
 * Checks that a dry run acts out file steps in memory over another platform and leaves that
 * platform as it was. Most tests lay it over a fake system, take steps through it, and compare a
 * snapshot of the fake from before with one from after. Refusals are checked twice, on the dry run
 * and on an identical fake taking the step directly, so that the forecast and the real failure
 * give the same words. One test uses real files in a temporary directory instead.
 */
#include "platform/dry_run_platform.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "fake_platform.h"
#include "platform/system_platform.h"
#include "record/file_replacement.h"

namespace weekrun {
namespace {

using testing::FakePlatform;
using Kind = FileInfo::Kind;

constexpr char kRecord[] = "/opt/boot/WEEKRUN.DAT";
constexpr char kLock[] = "/opt/boot/WEEKRUN.DAT.lock";

// What a system holds, as far as these steps can change it.
auto disk_of(const FakePlatform& p) {
  // The tuple holds copies, so a snapshot stays fixed while the fake changes. The held locks are
  // compared by content, not by their shared pointer. Links count by number only, as Link has no
  // comparison. Lock opens are included: a dry run may not even open a lock on the system.
  return std::make_tuple(p.files, p.permissions, p.links.size(), p.others, p.generations, p.writes,
                         *p.held_locks, p.lock_opens, p.made_private);
}

TEST(DryRun, LaterStepsSeeWhatEarlierOnesDidAndTheSystemNothing) {
  FakePlatform system;
  system.files[kRecord] = "fri\n";
  system.files[kLock] = "";
  // Mode 0644 lets others open the lock, so make_private has something to change: the dry run must
  // then show it private while the fake keeps 0644.
  system.permissions[kLock] = 0644;
  system.files["/opt/boot/other"] = "";
  const auto before = disk_of(system);

  DryRunPlatform dry(system);
  std::unique_ptr<LockFile> lock;
  ASSERT_TRUE(dry.open_lock(kLock, &lock).is_ok());
  EXPECT_TRUE(lock->info().openable_by_others);
  ASSERT_TRUE(lock->make_private().is_ok());
  EXPECT_TRUE(lock->try_lock().is_ok());
  FileInfo info;
  ASSERT_TRUE(dry.inspect(kLock, &info).is_ok());
  EXPECT_FALSE(info.openable_by_others);
  EXPECT_EQ(info.id, lock->info().id);  // still the file at its name

  ASSERT_TRUE(replace_file(dry, kRecord, "mon\n").status.is_ok());
  std::string content;
  ASSERT_TRUE(dry.read_file(kRecord, 64, &content).is_ok());
  EXPECT_EQ(content, "mon\n");
  ASSERT_TRUE(dry.remove_file("/opt/boot/other").is_ok());
  EXPECT_EQ(dry.read_file("/opt/boot/other", 64, &content).code(), Status::Code::missing);
  std::unique_ptr<WritableFile> file;
  ASSERT_TRUE(dry.create_file("/opt/boot/new", {}, &file).is_ok());
  EXPECT_EQ(dry.create_file("/opt/boot/new", {}, &file).reason(), "File exists");
  std::vector<std::string> names;
  ASSERT_TRUE(dry.list_directory("/opt/boot", &names).is_ok());
  // Sorted first, so the test does not rest on the order of a listing. The exact list also shows
  // that the replacement left no temporary file and that the removed "other" is gone.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"WEEKRUN.DAT", "WEEKRUN.DAT.lock", "new"}));

  EXPECT_EQ(disk_of(system), before);
  EXPECT_TRUE(system.commands.empty());
}

// A file the dry run made in a root directory is listed there: "/" and a
// drive's root keep their separator, where other directories drop it.
TEST(DryRun, AFileMadeInARootDirectoryIsListedThere) {
  const struct {
    const char* separators;
    const char* root;
    const char* file;
  } cases[] = {
      {"/", "/", "/WEEKRUN.DAT"},
      {"\\/", "C:\\", "C:\\WEEKRUN.DAT"},
      {"\\/", "C:/", "C:/WEEKRUN.DAT"},
  };
  for (const auto& c : cases) {
    FakePlatform system;
    system.separator_characters = c.separators;
    // The fake takes "/" for a directory by itself, but a drive's root with nothing below it is
    // missing unless named here.
    system.directories[c.root] = {};
    DryRunPlatform dry(system);
    std::unique_ptr<WritableFile> file;
    ASSERT_TRUE(dry.create_file(c.file, {}, &file).is_ok()) << c.file;
    std::vector<std::string> names;
    ASSERT_TRUE(dry.list_directory(c.root, &names).is_ok()) << c.root;
    EXPECT_EQ(names, std::vector<std::string>{"WEEKRUN.DAT"}) << c.file;
  }
}

Status open_the_lock(Platform& platform) {
  std::unique_ptr<LockFile> lock;
  return platform.open_lock(kLock, &lock);
}

// Each step fails where the system refuses the real call, with its words.
TEST(DryRun, AStepTheSystemWouldRefuseFailsWithItsReason) {
  const struct {
    const char* name;
    void (*set_up)(FakePlatform&);
    // A plain function pointer, so the same step runs on either platform; neither it nor set_up
    // may capture anything.
    Status (*step)(Platform&);  // taken on the dry run and on the system alike
    const char* reason;
  } cases[] = {
      {"a record in a directory that takes no new file",
       [](FakePlatform& p) { p.unchangeable["/opt/boot"] = "Read-only file system"; },
       [](Platform& d) { return replace_file(d, kRecord, "mon\n").status; },
       "Read-only file system"},
      {"a lock that cannot be made",
       [](FakePlatform& p) { p.unchangeable["/opt/boot"] = "Permission denied"; }, open_the_lock,
       "Permission denied"},
      {"a lock this account cannot open",
       [](FakePlatform& p) {
         p.files[kLock] = "";
         p.unopenable[kLock] = "Permission denied";
       },
       open_the_lock, "Permission denied"},
      {"a lock whose mode cannot change",
       [](FakePlatform& p) {
         // The file has to exist and open normally, so that the refusal comes from the change of
         // mode and not from the open.
         p.files[kLock] = "";
         p.failing[std::string("chmod ") + kLock] = "Operation not permitted";
       },
       [](Platform& d) {
         std::unique_ptr<LockFile> lock;
         const Status opened = d.open_lock(kLock, &lock);
         return opened.is_ok() ? lock->make_private() : opened;
       },
       "Operation not permitted"},
      {"a record that cannot be renamed onto",
       [](FakePlatform& p) {
         p.files[kRecord] = "fri\n";
         // Only the rename onto the record is refused; the directory still takes new files, unlike
         // in the first case.
         p.unwritable[kRecord] = "Operation not permitted";
       },
       [](Platform& d) { return replace_file(d, kRecord, "mon\n").status; },
       "Operation not permitted"},
  };
  for (const auto& c : cases) {
    FakePlatform system;
    c.set_up(system);
    const auto before = disk_of(system);
    DryRunPlatform dry(system);
    const Status judged = c.step(dry);
    EXPECT_EQ(judged.reason(), c.reason) << c.name;
    EXPECT_EQ(disk_of(system), before) << c.name;

    // A fresh fake, since a real step may leave traces even when refused: open_lock notes the name
    // before it fails.
    FakePlatform real;
    c.set_up(real);
    EXPECT_EQ(c.step(real).reason(), c.reason) << c.name << ": the real step";
  }
}

// A file on disk renamed in a dry run: its content moves in memory only.
TEST(DryRun, AFileOnDiskRenamedIsReadAtItsNewNameAndStaysWhereItWas) {
  namespace fs = std::filesystem;
  const fs::path dir =
      fs::temp_directory_path() /
      ("weekrun-dry-run-" +
       std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
  fs::create_directories(dir);
  // The unnamed stream closes at the end of this statement, so the content is on disk before the
  // dry run reads it.
  std::ofstream((dir / "old").string(), std::ios::binary) << "fri\n";
  const std::unique_ptr<Platform> system = make_system_platform();
  DryRunPlatform dry(*system);
  ASSERT_TRUE(dry.rename_file((dir / "old").string(), (dir / "new").string()).is_ok());
  std::string content;
  ASSERT_TRUE(dry.read_file((dir / "new").string(), 64, &content).is_ok());
  EXPECT_EQ(content, "fri\n");
  EXPECT_EQ(dry.read_file((dir / "old").string(), 64, &content).code(), Status::Code::missing);
  // Asked of the file system directly, past the dry run, which now shows the opposite for both
  // names.
  EXPECT_TRUE(fs::exists(dir / "old"));
  EXPECT_FALSE(fs::exists(dir / "new"));
  fs::remove_all(dir);
}

// A lock another account may not take still lets it read what lies behind.
TEST(DryRun, GrantedLocksAreNotJudged) {
  FakePlatform system;
  system.files[kLock] = "";
  system.unopenable[kLock] = "Permission denied";
  DryRunPlatform granted(system, DryRunPlatform::Locks::granted);
  std::unique_ptr<LockFile> lock;
  EXPECT_TRUE(granted.open_lock(kLock, &lock).is_ok());
  EXPECT_TRUE(lock->make_private().is_ok());
  // Judging locks is the default: the same fake that let the granted run through refuses here.
  DryRunPlatform judged(system);
  EXPECT_EQ(judged.open_lock(kLock, &lock).reason(), "Permission denied");
}

}  // namespace
}  // namespace weekrun
