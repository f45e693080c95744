/*
 * Pins the outcome and the exact wording that verdict_of gives, both for a decision taken from a
 * command line and for a fault found in one. A decision other than run stops the program with its
 * message, while a line fault fails it. Each test walks a table of cases and compares whole texts,
 * so a changed space or line break shows up.
 */
#include "conditions/condition_texts.h"

#include <gtest/gtest.h>

#include "texts.h"

namespace weekrun {
namespace {

using Outcome = Verdict::Outcome;
using Rule = Decision::Rule;

// The run rule is the one that goes on, and it prints nothing. In the wrong_day text the weekday
// stands just as the decision holds it.
TEST(ConditionTexts, ADecisionPrintsTheTextAndEndsAsABootMust) {
  const struct {
    Rule rule;
    const char* weekday;
    Outcome outcome;
    const char* text;
  } cases[] = {
      {Rule::run, "mon", Outcome::go_on, ""},
      {Rule::wrong_day, "Monday", Outcome::stopped, "\nNot Monday, continue normal boot\n\n"},
      {Rule::wrong_day, "Tuesday", Outcome::stopped, "\nNot Tuesday, continue normal boot\n\n"},
      {Rule::wrong_day, "Wednesday", Outcome::stopped, "\nNot Wednesday, continue normal boot\n\n"},
      {Rule::wrong_day, "Thursday", Outcome::stopped, "\nNot Thursday, continue normal boot\n\n"},
      {Rule::wrong_day, "Friday", Outcome::stopped, "\nNot Friday, continue normal boot\n\n"},
      {Rule::wrong_day, "Saturday", Outcome::stopped, "\nNot Saturday, continue normal boot\n\n"},
      {Rule::wrong_day, "Sunday", Outcome::stopped, "\nNot Sunday, continue normal boot\n\n"},
      {Rule::booted_earlier, "all", Outcome::stopped, testing::kBootedEarlier},
      {Rule::inside_range, "all", Outcome::stopped, testing::kRestricted},
      {Rule::version, "mon", Outcome::stopped, testing::kVersionQuery},
  };
  for (const auto& c : cases) {
    Decision decision;
    decision.rule = c.rule;
    decision.weekday = c.weekday;
    const Verdict v = verdict_of(decision);
    EXPECT_EQ(v.outcome(), c.outcome) << c.text;
    EXPECT_EQ(v.text(), c.text);
  }
}

TEST(ConditionTexts, AWrongLineIsAFailureWithItsOwnText) {
  const struct {
    LineFault fault;
    const char* text;
  } cases[] = {
      {LineFault::day, testing::kInvalidDay},
      {LineFault::number, testing::kInvalidNumber},
      {LineFault::not_time_switch, testing::kInvalidSwitch},
      {LineFault::time_digits,
       "\n\n Invalid TIME parameter.  A valid parameter must"
       "\n start with a `/n', followed by two, four digit times"
       "\n kin military time, seperated by a dash, eg., `/n0900-1400'\n\n"},
      {LineFault::time_range,
       "\n\n Invalid TIME parameter.  A valid parameter must"
       "\n start with a `/n', followed by two, four digit times"
       "\n in military time, seperated by a dash, eg., `/n0900-1400'\n\n"},
  };
  for (const auto& c : cases) {
    const Verdict v = verdict_of(c.fault);
    EXPECT_EQ(v.outcome(), Outcome::failed) << c.text;
    // 255 is the highest exit status a Unix process can report.
    EXPECT_EQ(v.exit_status(), 255);
    EXPECT_EQ(v.text(), c.text);
  }
  // The absence of a fault maps to a verdict that goes on, so a caller can convert a check's
  // result without testing it first.
  EXPECT_TRUE(verdict_of(LineFault::none).goes_on());
}

}  // namespace
}  // namespace weekrun
