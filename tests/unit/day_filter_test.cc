#include "conditions/day_filter.h"

#include <gtest/gtest.h>

namespace weekrun {
namespace {

using Outcome = Verdict::Outcome;

constexpr char kInvalid[] =
    "\n\n Invalid day parameter.  Valid parameters are:"
    "\n ALL, ANY, MON, TUE, WED, THU, FRI, SAT, SUN \n\n";

TEST(CheckDay, GoesOnOnlyOnTheNamedDay) {
  const struct {
    const char* day;
    const char* today;
    Verdict::Outcome outcome;
    const char* text;
  } cases[] = {
      {"all", "sun", Outcome::go_on, ""},
      {"any", "wed", Outcome::go_on, ""},
      {"tue", "tue", Outcome::go_on, ""},
      {"mon", "sun", Outcome::not_due, "\nNot Monday, continue normal boot\n\n"},
      {"tue", "mon", Outcome::not_due, "\nNot Tuesday, continue normal boot\n\n"},
      {"wed", "mon", Outcome::not_due, "\nNot Wednesday, continue normal boot\n\n"},
      {"thu", "mon", Outcome::not_due, "\nNot Thursday, continue normal boot\n\n"},
      {"fri", "mon", Outcome::not_due, "\nNot Friday, continue normal boot\n\n"},
      {"sat", "mon", Outcome::not_due, "\nNot Saturday, continue normal boot\n\n"},
      {"sun", "mon", Outcome::not_due, "\nNot Sunday, continue normal boot\n\n"},
      {"xyz", "mon", Outcome::rejected, kInvalid},
      {"", "mon", Outcome::rejected, kInvalid},
      {"Mon", "mon", Outcome::rejected, kInvalid},  // compared after lower-casing only
      {"mo", "mon", Outcome::rejected, kInvalid},
  };
  for (const auto& c : cases) {
    const Verdict verdict = check_day(c.day, c.today);
    EXPECT_EQ(verdict.outcome(), c.outcome) << c.day << " on " << c.today;
    EXPECT_EQ(verdict.text(), c.text) << c.day << " on " << c.today;
  }
}

}  // namespace
}  // namespace weekrun
