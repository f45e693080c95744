#include "conditions/number_parameter.h"

#include <gtest/gtest.h>

#include "common/clock_snapshot.h"

namespace weekrun {
namespace {

TEST(NumberParameter, ReadsZeroOneOnceAWeekAndTheVersionQueryOnly) {
  const struct {
    const char* number;
    bool valid;
    BootCount count;
  } cases[] = {
      {"0", true, BootCount::every_boot},
      {"1", true, BootCount::first_of_day},
      {"v", true, BootCount::version},
      {"w", true, BootCount::once_a_week},
      {"W", false, {}},  // lower-cased, and cut to one character, before it is read
      {"2", false, {}},
      {"", false, {}},
      {"V", false, {}},
      {"01", false, {}},
  };
  for (const auto& c : cases) {
    BootCount count = BootCount::every_boot;
    EXPECT_EQ(read_number(c.number, &count), c.valid) << c.number;
    if (c.valid) {
      EXPECT_EQ(count, c.count) << c.number;
    }
  }
}

TEST(NumberParameter, TheSameCalendarDayWhateverTheHour) {
  // Monday 3 June 1991, 10:20. Weekday, day, month and year must all match, so 03 jun 1991 under
  // tue is no match.
  const ClockSnapshot today = snapshot_of({1991, 6, 3, 10, 20, 0, 1});
  const struct {
    const char* name;
    DateFields record;
    bool same_day;
  } cases[] = {
      {"earlier today", {"mon", "03", "jun", "08", "15", "1991"}, true},
      {"later today", {"mon", "03", "jun", "23", "59", "1991"}, true},
      {"day before", {"fri", "31", "may", "17", "02", "1991"}, false},
      {"other month", {"fri", "03", "may", "08", "15", "1991"}, false},
      {"other year", {"mon", "03", "jun", "08", "15", "1996"}, false},
      {"other weekday", {"tue", "03", "jun", "08", "15", "1991"}, false},
      {"default record", {"day", "00", "mot", "00", "00", "1991"}, false},
      {"empty record", {}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(ran_on_the_day_of(c.record, today), c.same_day) << c.name;
}

}  // namespace
}  // namespace weekrun
