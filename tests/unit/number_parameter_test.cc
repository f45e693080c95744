#include "conditions/number_parameter.h"

#include "common/clock_snapshot.h"

#include <gtest/gtest.h>

#include "texts.h"

namespace weekrun {
namespace {

using testing::kBootedEarlier;
using Outcome = Verdict::Outcome;

TEST(CheckNumber, JudgesTheFirstBootOfTheCalendarDay) {
  const ClockSnapshot today = snapshot_of({1991, 6, 3, 10, 20, 0, 1});
  const DateFields earlier_today{"mon", "03", "jun", "08", "15", "1991"};
  const struct {
    const char* name;
    const char* number;
    DateFields record;
    Verdict::Outcome outcome;
    const char* text;
  } cases[] = {
      {"zero ignores boots", "0", earlier_today, Outcome::go_on, ""},
      {"same day", "1", earlier_today, Outcome::not_due, kBootedEarlier},
      {"same day, other time",
       "1",
       {"mon", "03", "jun", "23", "59", "1991"},
       Outcome::not_due,
       kBootedEarlier},
      {"day before", "1", {"fri", "31", "may", "17", "02", "1991"}, Outcome::go_on, ""},
      {"same date, other month", "1", {"fri", "03", "may", "08", "15", "1991"}, Outcome::go_on, ""},
      {"same date, other year", "1", {"mon", "03", "jun", "08", "15", "1996"}, Outcome::go_on, ""},
      {"same date, other weekday",
       "1",
       {"tue", "03", "jun", "08", "15", "1991"},
       Outcome::go_on,
       ""},
      {"default record", "1", {"day", "00", "mot", "00", "00", "1991"}, Outcome::go_on, ""},
      {"empty record", "1", {}, Outcome::go_on, ""},
      {"version", "v", earlier_today, Outcome::rejected,
       "\n\n    This is version 1.02 of WEEKRUN\n\n    Dated 18 June 1991\n"},
      {"invalid",
       "2",
       {},
       Outcome::rejected,
       "\n\n Invalid num parameter.  Valid parameters are:\n 0 or 1 \n\n"},
      {"empty",
       "",
       {},
       Outcome::rejected,
       "\n\n Invalid num parameter.  Valid parameters are:\n 0 or 1 \n\n"},
  };
  for (const auto& c : cases) {
    const Verdict verdict = check_number(c.number, c.record, today);
    EXPECT_EQ(verdict.outcome(), c.outcome) << c.name;
    EXPECT_EQ(verdict.text(), c.text) << c.name;
  }
}

}  // namespace
}  // namespace weekrun
