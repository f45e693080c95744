/*
 * Checks that check_year stops with the incorrect-year text for a clock before 1991 and otherwise
 * goes on with an empty text. The last minute of 1990 and the first of 1991 mark the edge.
 */
#include "conditions/year_check.h"

#include <gtest/gtest.h>

#include "texts.h"

namespace weekrun {
namespace {

TEST(CheckYear, RejectsYearsBefore1991) {
  using testing::kIncorrectYear;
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
    EXPECT_EQ(verdict.outcome(), c.passes ? Verdict::Outcome::go_on : Verdict::Outcome::stopped)
        << c.time.year;
    EXPECT_EQ(verdict.text(), c.passes ? "" : kIncorrectYear);
  }
}

}  // namespace
}  // namespace weekrun
