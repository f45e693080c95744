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

// A lock that is a hard link may be any file of root's that another account
// linked here: it is refused, and neither made private nor taken.
TEST(BootRecordLock, ALockWithMoreThanOneNameIsRefusedAndLeftAsItIs) {
  for (const std::uint32_t mode : {0666u, 0600u, 0644u}) {
    FakePlatform platform;
    platform.files[kLockFile] = "";
    platform.permissions[kLockFile] = mode;
    platform.hard_links[kLockFile] = 2;
    BootRecordLock lock(platform);
    const Verdict acquired = lock.acquire({kDataFile, kDataFile});
    EXPECT_EQ(acquired.line(),
              "Cannot lock the data file /opt/boot/WEEKRUN.DAT: /opt/boot/WEEKRUN.DAT.lock: a hard "
              "link, which may be another file: remove it.  Program WEEKRUN halted.")
        << std::oct << mode;
    EXPECT_EQ(acquired.exit_status(), kExitFailed);
    EXPECT_EQ(platform.permissions[kLockFile], mode) << std::oct << mode;
    EXPECT_TRUE(platform.made_private.empty()) << std::oct << mode;
    EXPECT_EQ(platform.locks_held, 0) << std::oct << mode;
  }
}

constexpr char kLock[] = "/opt/boot/WEEKRUN.DAT.lock";

// Made private where it stands, through the open lock: never replaced, so
// every run holds the one file at the name.
TEST(BootRecordLock, ALockOthersCanOpenIsMadePrivateWhereItStands) {
  const struct {
    const char* name;
    std::uint32_t mode;
    std::uint64_t user, owner;
    const char* chmod_failure;  // of the system's own, as an immutable file gives
    const char* reason;         // empty: the lock is had
  } cases[] = {
      {"private already", 0600, 0, 0, "", ""},
      {"readable by all", 0644, 0, 0, "", ""},
      {"writable by its group", 0620, 0, 0, "", ""},
      {"this account's, as that account", 0644, 1000, 1000, "", ""},
      {"root's, as an account that cannot change it", 0644, 1000, 0, "", "Operation not permitted"},
      {"one the system will not change", 0644, 0, 0, "Operation not permitted",
       "Operation not permitted"},
  };
  for (const auto& c : cases) {
    FakePlatform platform;
    platform.user_id = c.user;
    platform.files[kLock] = "";
    platform.permissions[kLock] = c.mode;
    platform.file_owners[kLock] = c.owner;
    if (*c.chmod_failure) platform.failing[std::string("chmod ") + kLock] = c.chmod_failure;
    const std::string file_before = platform.lock_key(kLock);
    BootRecordLock lock(platform);
    const Verdict acquired = lock.acquire({kDataFile, kDataFile});
    if (*c.reason) {
      EXPECT_EQ(acquired.text(),
                std::string("\n\n    Cannot lock the data file "
                            "/opt/boot/WEEKRUN.DAT: /opt/boot/WEEKRUN.DAT.lock: "
                            "others can open it, and it cannot be made private: ") +
                    c.reason +
                    " (remove it, or let its owner make it private).  Program "
                    "WEEKRUN halted. \n\n")
          << c.name;
      EXPECT_EQ(platform.permissions[kLock], c.mode) << c.name;
      EXPECT_FALSE(platform.locked()) << c.name;
    } else {
      EXPECT_TRUE(acquired.goes_on()) << c.name << ": " << acquired.text();
      EXPECT_EQ(platform.permissions[kLock], 0600u) << c.name;
      EXPECT_EQ(platform.made_private.size(), c.mode == 0600 ? 0u : 1u) << c.name;
      EXPECT_TRUE(platform.held_locks->count(file_before)) << c.name;
    }
    EXPECT_EQ(platform.lock_key(kLock), file_before) << c.name;
    EXPECT_EQ(platform.writes, 0) << c.name;
    EXPECT_EQ(platform.files.size(), 1u) << c.name;  // nothing made beside it
  }
}

// Whoever holds a lock others could open (opened before it was made private,
// or a run) only makes this run wait; never longer than the wait, and the
// lock stays the file it was.
TEST(BootRecordLock, AHeldLockOthersCouldOpenIsWaitedForAndNeverReplaced) {
  const struct {
    const char* name;
    std::chrono::milliseconds held_for;
    bool had;
  } cases[] = {
      {"by a run, for a moment", std::chrono::milliseconds(50), true},
      {"by a slow run, for longer than a second", std::chrono::milliseconds(1500), true},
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
    const Verdict acquired = lock.acquire({kDataFile, kDataFile});
    EXPECT_EQ(acquired.goes_on(), c.had) << c.name << ": " << acquired.text();
    if (!c.had) {
      EXPECT_EQ(acquired.text(),
                "\n\n    Cannot lock the data file /opt/boot/WEEKRUN.DAT: another process kept it "
                "locked for 5 seconds.  Program WEEKRUN halted. \n\n");
      EXPECT_EQ(platform.waited, kLockWait) << c.name;
    }
    EXPECT_EQ(platform.permissions[kLock], 0600u) << c.name;
    EXPECT_EQ(platform.lock_key(kLock), old_lock) << c.name;
    EXPECT_EQ(platform.writes, 0) << c.name;
  }
}

// Only whoever may change the directory can put another file at the lock's
// name: the lock this run holds then keeps nobody out, and the run stops.
TEST(BootRecordLock, ALockThatAnotherFileTookThePlaceOfIsNoLock) {
  FakePlatform platform;
  platform.after_lock = [&] {
    platform.files["/opt/boot/fresh"] = "";
    platform.permissions["/opt/boot/fresh"] = 0600;
    ASSERT_TRUE(platform.rename_file("/opt/boot/fresh", kLock).is_ok());
  };
  BootRecordLock lock(platform);
  EXPECT_EQ(lock.acquire({kDataFile, kDataFile}).text(),
            "\n\n    Cannot lock the data file /opt/boot/WEEKRUN.DAT: "
            "/opt/boot/WEEKRUN.DAT.lock: another file took its place while this run waited for "
            "it.  Program WEEKRUN halted. \n\n");
}

// FAT keeps no modes: every file shows what the mount gives.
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
    EXPECT_EQ(shared_mount.writes, 0);

    FakePlatform private_mount;
    private_mount.mount_mode = 0600;  // fmask=077: the running account's alone
    if (lock_there) private_mount.files[kLock] = "";
    BootRecordLock accepted(private_mount);
    EXPECT_TRUE(accepted.acquire({kDataFile, kDataFile}).goes_on()) << lock_there;
  }
}

// A look at the lock that fails, before it is opened or once it is held,
// is the failure, with the system's words; where files have no numbers to
// tell them apart (DOS), the lock held is taken as the one at its name.
TEST(BootRecordLock, ALookThatFailsIsTheFailureAndNoNumbersNoQuestion) {
  // The fake looks once more as it opens the lock.
  for (const int looks_that_work : {0, 2}) {
    FakePlatform platform;
    platform.files[kLock] = "";
    platform.permissions[kLock] = 0600;
    platform.unlookable[kLock] = "Input/output error";
    platform.looks_left[kLock] = looks_that_work;
    BootRecordLock lock(platform);
    EXPECT_EQ(lock.acquire({kDataFile, kDataFile}).text(),
              "\n\n    Cannot lock the data file /opt/boot/WEEKRUN.DAT: "
              "/opt/boot/WEEKRUN.DAT.lock: Input/output error.  Program WEEKRUN halted. \n\n")
        << looks_that_work;
  }
  FakePlatform dos;
  dos.ids_known = false;
  dos.keeps_owners = false;
  BootRecordLock lock(dos);
  EXPECT_TRUE(lock.acquire({kDataFile, kDataFile}).goes_on());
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
