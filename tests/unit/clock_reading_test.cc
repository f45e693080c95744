#include "driver/clock_reading.h"

#include <gtest/gtest.h>

#include "fake_platform.h"

namespace weekrun {
namespace {

using testing::FakePlatform;

TEST(TakeClockSnapshot, AClockThatCannotBeReadStopsTheRun) {
  FakePlatform platform;
  platform.clock_failure = "no clock";
  ClockSnapshot snapshot;
  const Verdict unread = take_clock_snapshot(platform, snapshot);
  EXPECT_EQ(unread.outcome(), Verdict::Outcome::failed);
  EXPECT_EQ(unread.text(),
            "\n\n    Cannot read the computer's clock: no clock.  Program WEEKRUN halted. \n\n");

  FakePlatform garbled;
  garbled.clock.month = 13;
  const Verdict out_of_range = take_clock_snapshot(garbled, snapshot);
  EXPECT_EQ(out_of_range.outcome(), Verdict::Outcome::failed);
  EXPECT_NE(out_of_range.text().find("out of range"), std::string::npos);
}

TEST(TakeClockSnapshot, GivesTheTimeItWasMadeFrom) {
  FakePlatform platform;
  ClockSnapshot snapshot;
  LocalTime now;
  ASSERT_TRUE(take_clock_snapshot(platform, snapshot).goes_on());
  EXPECT_EQ(snapshot.time_line, "mon jun 03 08:15:42 1991\n");
  ASSERT_TRUE(read_local_time(platform, now).goes_on());
  EXPECT_EQ(snapshot_of(now).time_line, snapshot.time_line);
}

}  // namespace
}  // namespace weekrun
