#include "conditions/year_check.h"

#include <gtest/gtest.h>

namespace weekrun {
namespace {

TEST(CheckYear, RejectsYearsBefore1991) {
  const char* kHalted =
      "\n\n    Your computer's clock has an incorrect year."
      "\n\n    Please check the Date and Time of the Computer's clock."
      "\n\n    Program WEEKRUN halted. \n\n";
  const struct {
    LocalTime time;
    bool passes;
  } cases[] = {
      {{1990, 12, 31, 23, 59, 0, 1}, false},
      {{1980, 1, 1, 0, 0, 0, 2}, false},
      {{1991, 1, 1, 0, 0, 0, 2}, true},
      {{2026, 12, 22, 11, 0, 0, 2}, true},
  };
  for (const auto& c : cases) {
    const Verdict verdict = check_year(snapshot_of(c.time));
    EXPECT_EQ(verdict.outcome(), c.passes ? Verdict::Outcome::go_on : Verdict::Outcome::rejected)
        << c.time.year;
    EXPECT_EQ(verdict.text(), c.passes ? "" : kHalted);
  }
}

}  // namespace
}  // namespace weekrun
