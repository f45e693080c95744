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
  }
}

}  // namespace
}  // namespace weekrun
