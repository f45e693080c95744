#include "conditions/number_parameter.h"

#include <gtest/gtest.h>

#include "fake_platform.h"
#include "texts.h"

namespace weekrun {
namespace {

using testing::kBootedEarlier;

TEST(CheckNumber, JudgesTheFirstBootOfTheCalendarDay) {
  const ClockSnapshot today = snapshot_of({1991, 6, 3, 10, 20, 0, 1});
  const BootRecord earlier_today{"mon", "03", "jun", "08", "15", "1991"};
  const struct {
    const char* name;
    const char* number;
    BootRecord record;
    Verdict verdict;
    const char* printed;
  } cases[] = {
      {"zero ignores boots", "0", earlier_today, Verdict::go_on, ""},
      {"same day", "1", earlier_today, Verdict::stop, kBootedEarlier},
      {"same day, other time", "1", {"mon", "03", "jun", "23", "59", "1991"}, Verdict::stop,
       kBootedEarlier},
      {"day before", "1", {"fri", "31", "may", "17", "02", "1991"}, Verdict::go_on, ""},
      {"same date, other month", "1", {"fri", "03", "may", "08", "15", "1991"}, Verdict::go_on,
       ""},
      {"same date, other year", "1", {"mon", "03", "jun", "08", "15", "1996"}, Verdict::go_on, ""},
      {"same date, other weekday", "1", {"tue", "03", "jun", "08", "15", "1991"}, Verdict::go_on,
       ""},
      {"default record", "1", {"day", "00", "mot", "00", "00", "1991"}, Verdict::go_on, ""},
      {"empty record", "1", {}, Verdict::go_on, ""},
      {"version", "v", earlier_today, Verdict::stop,
       "\n\n    This is version 1.02 of WEEKRUN\n\n    Dated 18 June 1991\n"},
      {"invalid", "2", {}, Verdict::stop,
       "\n\n Invalid num parameter.  Valid parameters are:\n 0 or 1 \n\n"},
      {"empty", "", {}, Verdict::stop,
       "\n\n Invalid num parameter.  Valid parameters are:\n 0 or 1 \n\n"},
  };
  for (const auto& c : cases) {
    testing::FakePlatform console;
    EXPECT_EQ(check_number(c.number, c.record, today, console), c.verdict) << c.name;
    EXPECT_EQ(console.output, c.printed) << c.name;
  }
}

}  // namespace
}  // namespace weekrun
