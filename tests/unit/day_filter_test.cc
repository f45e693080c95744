#include "conditions/day_filter.h"

#include <gtest/gtest.h>

#include "fake_platform.h"

namespace weekrun {
namespace {

constexpr char kInvalid[] =
    "\n\n Invalid day parameter.  Valid parameters are:"
    "\n ALL, ANY, MON, TUE, WED, THU, FRI, SAT, SUN \n\n";

TEST(CheckDay, GoesOnOnlyOnTheNamedDay) {
  const struct {
    const char* day;
    const char* today;
    Verdict verdict;
    const char* printed;
  } cases[] = {
      {"all", "sun", Verdict::go_on, ""},
      {"any", "wed", Verdict::go_on, ""},
      {"tue", "tue", Verdict::go_on, ""},
      {"mon", "sun", Verdict::stop, "\nNot Monday, continue normal boot\n\n"},
      {"tue", "mon", Verdict::stop, "\nNot Tuesday, continue normal boot\n\n"},
      {"wed", "mon", Verdict::stop, "\nNot Wednesday, continue normal boot\n\n"},
      {"thu", "mon", Verdict::stop, "\nNot Thursday, continue normal boot\n\n"},
      {"fri", "mon", Verdict::stop, "\nNot Friday, continue normal boot\n\n"},
      {"sat", "mon", Verdict::stop, "\nNot Saturday, continue normal boot\n\n"},
      {"sun", "mon", Verdict::stop, "\nNot Sunday, continue normal boot\n\n"},
      {"xyz", "mon", Verdict::stop, kInvalid},
      {"", "mon", Verdict::stop, kInvalid},
      {"Mon", "mon", Verdict::stop, kInvalid},  // compared after lower-casing only
      {"mo", "mon", Verdict::stop, kInvalid},
  };
  for (const auto& c : cases) {
    testing::FakePlatform console;
    EXPECT_EQ(check_day(c.day, c.today, console), c.verdict) << c.day << " on " << c.today;
    EXPECT_EQ(console.output, c.printed) << c.day << " on " << c.today;
  }
}

}  // namespace
}  // namespace weekrun
