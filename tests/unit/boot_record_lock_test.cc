#include "record/boot_record_lock.h"

#include <gtest/gtest.h>

#include "fake_platform.h"

namespace weekrun {
namespace {

using testing::FakePlatform;

constexpr char kDataFile[] = "/opt/boot/WEEKRUN.DAT";
constexpr char kLockFile[] = "/opt/boot/WEEKRUN.DAT.lock";

TEST(BootRecordLock, ALockThatCannotBeHadSaysWhyAndADeviceOrALinkAtItsNameIsNeverOpened) {
  const struct {
    const char* name;
    void (*plant)(FakePlatform&);
    const char* reason;
    bool opened;
  } cases[] = {
      {"a device", [](FakePlatform& p) { p.others[kLockFile] = FileInfo::Kind::other; },
       "not a regular file", false},
      {"a link",
       [](FakePlatform& p) {
         p.links[kLockFile] = {"/dev/tape", 0};
       },
       "not a regular file", false},
      {"a lock that fails", [](FakePlatform& p) { p.lock_failure = "No locks available"; },
       "No locks available", true},
      // Not replaced first: a lock the system cannot take is no sign of its holder.
      {"a lock others can open, that fails",
       [](FakePlatform& p) {
         p.files[kLockFile] = "";
         p.permissions[kLockFile] = 0644;
         p.lock_failure = "No locks available";
       },
       "No locks available", true},
  };
  for (const auto& c : cases) {
    FakePlatform platform;
    c.plant(platform);
    BootRecordLock lock(platform);
    const Verdict acquired = lock.acquire({kDataFile, kDataFile});
    EXPECT_EQ(acquired.outcome(), Verdict::Outcome::failed) << c.name;
    EXPECT_EQ(acquired.text(),
              std::string("\n\n    Cannot lock the data file /opt/boot/WEEKRUN.DAT: "
                          "/opt/boot/WEEKRUN.DAT.lock: ") +
                  c.reason + ".  Program WEEKRUN halted. \n\n")
        << c.name;
    EXPECT_EQ(!platform.lock_opens.empty(), c.opened) << c.name;
    EXPECT_EQ(platform.writes, 0) << c.name;
  }
}

constexpr char kLock[] = "/opt/boot/WEEKRUN.DAT.lock";

TEST(BootRecordLock, ALockOthersCanOpenIsReplacedByAPrivateOneFirst) {
  const struct {
    const char* name;
    std::uint32_t mode;
    const char* failing;  // a step of the replacement that fails
    const char* reason;   // empty: the lock is had
  } cases[] = {
      {"private already", 0600, "", ""},
      {"readable by all", 0644, "", ""},
      {"writable by its group", 0620, "", ""},
      {"in a directory that cannot take a new file", 0644, "create /opt/boot/WEEKRUN.DAT.lock.tmp",
       "/opt/boot/WEEKRUN.DAT.lock: others can open it, and it cannot be replaced: Read-only file "
       "system"},
  };
  for (const auto& c : cases) {
    FakePlatform platform;
    platform.files[kLock] = "";
    platform.permissions[kLock] = c.mode;
    if (*c.failing) platform.failing[c.failing] = "Read-only file system";
    BootRecordLock lock(platform);
    const Verdict acquired = lock.acquire({"/opt/boot/WEEKRUN.DAT", "/opt/boot/WEEKRUN.DAT"});
    if (*c.reason) {
      EXPECT_EQ(acquired.text(), std::string("\n\n    Cannot lock the data file "
                                             "/opt/boot/WEEKRUN.DAT: ") +
                                     c.reason + ".  Program WEEKRUN halted. \n\n")
          << c.name;
      EXPECT_EQ(platform.permissions[kLock], c.mode) << c.name;
    } else {
      EXPECT_TRUE(acquired.goes_on()) << c.name;
      EXPECT_EQ(platform.permissions[kLock], 0600u) << c.name;
      EXPECT_TRUE(platform.locked()) << c.name;
    }
    EXPECT_EQ(platform.files.count(std::string(kLock) + ".tmp"), 0u) << c.name;
  }
}

// A killed run may leave its fresh lock behind at the temporary name, or
// someone may plant one there: the replacement goes on all the same.
TEST(BootRecordLock, ALeftoverTemporaryLockNeverStopsTheReplacement) {
  const std::string leftover = std::string(kLock) + ".tmp";
  for (const std::uint64_t owner : {std::uint64_t{0}, std::uint64_t{1000}}) {
    FakePlatform platform;
    platform.files[kLock] = "";
    platform.permissions[kLock] = 0644;
    platform.files[leftover] = "";
    platform.file_owners[leftover] = owner;
    BootRecordLock lock(platform);
    const Verdict acquired = lock.acquire({kDataFile, kDataFile});
    EXPECT_TRUE(acquired.goes_on()) << owner << ": " << acquired.text();
    EXPECT_EQ(platform.permissions[kLock], 0600u) << owner;
    EXPECT_TRUE(platform.locked()) << owner;
  }
}

// Each time this run has the lock, another run has just put a fresh one in
// its place: the run tries again, ten times, then gives its reason.
TEST(BootRecordLock, ALockReplacedUnderEveryRoundIsGivenUpAfterTheTenth) {
  for (const int replacements : {9, 10}) {
    FakePlatform platform;
    int made = 0;
    platform.after_lock = [&] {
      if (made == replacements) return;
      ++made;
      platform.files["/opt/boot/fresh"] = "";
      platform.permissions["/opt/boot/fresh"] = 0600;
      ASSERT_TRUE(platform.rename_file("/opt/boot/fresh", kLock).is_ok());
    };
    BootRecordLock lock(platform);
    const Verdict acquired = lock.acquire({kDataFile, kDataFile});
    EXPECT_EQ(made, replacements);
    if (replacements < 10) {
      EXPECT_TRUE(acquired.goes_on()) << replacements << ": " << acquired.text();
    } else {
      EXPECT_EQ(acquired.text(),
                "\n\n    Cannot lock the data file /opt/boot/WEEKRUN.DAT: "
                "/opt/boot/WEEKRUN.DAT.lock: other runs kept replacing it.  Program WEEKRUN "
                "halted. \n\n");
    }
  }
}

// Another run holds the old lock others can open, having checked it: it is
// replaced only once that run has let go, and by the run then holding it.
TEST(BootRecordLock, ALockOthersCanOpenIsReplacedOnlyByTheRunHoldingIt) {
  const struct {
    const char* name;
    std::chrono::milliseconds held_for;
    bool replaced_while_held;
  } cases[] = {
      {"by a run, for a moment", std::chrono::milliseconds(50), true},
      {"by a run, for nearly the longest a run holds it", kRunsMoment - kLockPoll, true},
      // Longer is no run: nobody may hold every run up with a lock they opened.
      {"by someone else, for ever", std::chrono::hours(1), false},
  };
  for (const auto& c : cases) {
    FakePlatform platform;
    platform.files[kLock] = "";
    platform.permissions[kLock] = 0644;
    const std::string old_lock = platform.lock_key(kLock);
    platform.held_locks->insert(old_lock);
    platform.on_pause = [&] {
      if (platform.waited >= c.held_for) platform.held_locks->erase(old_lock);
    };
    BootRecordLock lock(platform);
    ASSERT_TRUE(lock.acquire({kDataFile, kDataFile}).goes_on()) << c.name;
    EXPECT_EQ(platform.permissions[kLock], 0600u) << c.name;
    EXPECT_EQ(platform.writes, 1) << c.name;
    EXPECT_EQ(!platform.unlocked_write, c.replaced_while_held) << c.name;
    EXPECT_LE(platform.waited, kRunsMoment + kLockPoll) << c.name;
    EXPECT_TRUE(platform.held_locks->count(platform.lock_key(kLock))) << c.name;
  }
}

// FAT keeps no modes: every file shows what the mount gives.
// While this run waits on a lock others can open, the run holding it puts
// a private one in its place and holds that: the new one is never replaced.
TEST(BootRecordLock, ALockReplacedWhileThisRunWaitedIsWaitedOnInTurn) {
  FakePlatform platform;
  platform.files[kLock] = "";
  platform.permissions[kLock] = 0644;
  const std::string old_lock = platform.lock_key(kLock);
  platform.held_locks->insert(old_lock);
  bool replaced = false;
  platform.on_pause = [&] {
    if (replaced || platform.waited < std::chrono::milliseconds(50)) return;
    replaced = true;
    platform.files["/opt/boot/fresh"] = "";
    platform.permissions["/opt/boot/fresh"] = 0600;
    ASSERT_TRUE(platform.rename_file("/opt/boot/fresh", kLock).is_ok());
    platform.held_locks->erase(old_lock);
    platform.held_locks->insert(platform.lock_key(kLock));  // held by that run
  };
  BootRecordLock lock(platform);
  const Verdict waited = lock.acquire({kDataFile, kDataFile});
  EXPECT_NE(waited.text().find("another run kept it locked"), std::string::npos) << waited.text();
  EXPECT_EQ(platform.writes, 1);  // that run's rename alone
  EXPECT_EQ(platform.permissions[kLock], 0600u);
}

TEST(BootRecordLock, OnAVolumeThatKeepsNoModesOnlyAPrivateMountIsAccepted) {
  for (const bool lock_there : {false, true}) {
    FakePlatform shared_mount;
    shared_mount.mount_mode = 0644;  // fmask=022: others may open the lock
    if (lock_there) shared_mount.files[kLock] = "";
    BootRecordLock refused(shared_mount);
    EXPECT_EQ(
        refused.acquire({kDataFile, kDataFile}).text(),
        "\n\n    Cannot lock the data file /opt/boot/WEEKRUN.DAT: /opt/boot/WEEKRUN.DAT.lock: a "
        "lock others can open, on a volume that keeps no modes.  Program WEEKRUN halted. \n\n")
        << lock_there;
    EXPECT_LE(shared_mount.writes, 1);  // one try to make it private, not ten

    FakePlatform private_mount;
    private_mount.mount_mode = 0600;  // fmask=077: the running account's alone
    if (lock_there) private_mount.files[kLock] = "";
    BootRecordLock accepted(private_mount);
    EXPECT_TRUE(accepted.acquire({kDataFile, kDataFile}).goes_on()) << lock_there;
  }
}

TEST(BootRecordLock, ARecordReachedByLinksIsLockedBesideItToo) {
  FakePlatform platform;
  BootRecordLock lock(platform);
  const DataFile linked{"/opt/boot/WEEKRUN.DAT", "/var/lib/weekrun/job.DAT"};
  ASSERT_TRUE(lock.acquire(linked).goes_on());
  ASSERT_TRUE(lock.acquire_target(linked).goes_on());
  EXPECT_EQ(platform.lock_opens, (std::vector<std::string>{"/opt/boot/WEEKRUN.DAT.lock",
                                                           "/var/lib/weekrun/job.DAT.lock"}));
  // Another name that leads to the same record waits for this one.
  auto other = platform.sharing();
  BootRecordLock theirs(*other);
  const Verdict waited = theirs.acquire_target({"/opt/boot/JOB2.DAT", "/var/lib/weekrun/job.DAT"});
  EXPECT_EQ(waited.outcome(), Verdict::Outcome::failed);
  EXPECT_EQ(other->waited, kLockWait);

  lock.release();
  EXPECT_FALSE(platform.locked());
}

}  // namespace
}  // namespace weekrun
