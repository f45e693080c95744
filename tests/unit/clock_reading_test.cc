/*
 * Checks that a clock reading that fails, or that yields a date no calendar has, ends in a failed
 * verdict with a printed reason.
 */
#include "driver/clock_reading.h"

#include <gtest/gtest.h>

#include "fake_platform.h"

namespace weekrun {
namespace {

using testing::FakePlatform;

TEST(ReadLocalTime, AClockThatCannotBeReadOrGivesAnImpossibleDateStopsTheRun) {
  FakePlatform platform;
  platform.clock_failure = "no clock";
  LocalTime now;
  const Verdict unread = read_local_time(platform, &now);
  EXPECT_EQ(unread.outcome(), Verdict::Outcome::failed);
  EXPECT_EQ(unread.text(),
            "\n\n    Cannot read the computer's clock: no clock.  Program WEEKRUN halted. \n\n");

  // Here the read itself succeeds and only the month is bad: 13 is the first value past December.
  FakePlatform garbled;
  garbled.clock.month = 13;
  const Verdict out_of_range = read_local_time(garbled, &now);
  EXPECT_EQ(out_of_range.outcome(), Verdict::Outcome::failed);
  EXPECT_NE(out_of_range.text().find("out of range"), std::string::npos);
}

}  // namespace
}  // namespace weekrun
