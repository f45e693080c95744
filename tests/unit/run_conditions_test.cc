/*
 * Checks the rules that decide a boot, without files or output. A job line goes through
 * build_run_parameters and read_job_line, which either names a fault or fills a JobLine;
 * decide_run weighs that line against a clock snapshot and the last run and names the rule that
 * applied; saves_the_boot then tells from the line and the decision whether the record is to be
 * written. The tests follow these steps in the same order.
 */
#include "conditions/run_conditions.h"

#include <gtest/gtest.h>

#include "common/clock_snapshot.h"

namespace weekrun {
namespace {

using Rule = Decision::Rule;

// For lines that are meant to be right. A fault is reported as a failure, but the test goes on
// with whatever the line then holds.
JobLine line_of(const std::vector<std::string>& parameters) {
  JobLine line;
  EXPECT_EQ(read_job_line(build_run_parameters(parameters), &line), LineFault::none);
  return line;
}

// A row with several wrong parameters shows the order: "xyz", "2", "/bad" is a day fault, and with
// "mon" in front it becomes a number fault. In the switch the shape is judged before the digits
// and the digits before the range, so "/n0800-900", one digit short, is no time switch at all.
TEST(ReadJobLine, TellsTheFirstWrongParameterInTheOrderDayNumberSwitch) {
  const struct {
    std::vector<std::string> parameters;
    LineFault fault;
  } cases[] = {
      {{"mon", "1", "/n0900-1400"}, LineFault::none},
      {{"ALL", "0", "/NONE"}, LineFault::none},
      {{"xyz", "2", "/bad"}, LineFault::day},
      {{"--check", "1", "/none"}, LineFault::day},
      {{"mon", "2", "/bad"}, LineFault::number},
      {{"mon", "week", "/n0900-1400"}, LineFault::none},
      {{"mon", "Weekly", "/bad"}, LineFault::not_time_switch},
      {{"mon", "x", "/none"}, LineFault::number},
      {{"mon", "1", "/n0800-900"}, LineFault::not_time_switch},
      {{"mon", "1", "/n08a0-0900"}, LineFault::time_digits},
      {{"mon", "1", "/n2400-0900"}, LineFault::time_range},
      // A version query never reaches the hours, so its switch is not judged.
      {{"mon", "v", "/bad"}, LineFault::none},
  };
  for (const auto& c : cases) {
    JobLine line;
    EXPECT_EQ(read_job_line(build_run_parameters(c.parameters), &line), c.fault)
        << c.parameters[0] << " " << c.parameters[1] << " " << c.parameters[2];
  }
}

// Times are kept as hour * 100 + minute in a plain number, so "0700" becomes 700. With "/none" the
// range is empty, not 0 to 0.
TEST(ReadJobLine, KeepsWhatTheRulesNeed) {
  const JobLine line = line_of({"Fri", "1", "/n2200-0700"});
  EXPECT_EQ(line.day, "fri");
  EXPECT_EQ(line.count, BootCount::first_of_day);
  ASSERT_TRUE(line.range.has_value());
  EXPECT_EQ(line.range->start, 2200);
  EXPECT_EQ(line.range->end, 700);
  EXPECT_FALSE(line_of({"fri", "0", "/none"}).range.has_value());
}

// The order is day, version, earlier boot, hours. At 10:20 with a boot at 08:15 both of the last
// two would stop the line, and the earlier boot is the one named. A range whose start is the
// larger number runs over midnight: 2200-0700 holds 23:30, but not 7:00, as the end is outside it.
TEST(DecideRun, TheFirstConditionThatStopsDecides) {
  const DateFields friday{"fri", "31", "may", "17", "02", "1991"};
  const DateFields earlier_today{"mon", "03", "jun", "08", "15", "1991"};
  const struct {
    std::vector<std::string> line;
    int hour, minute;
    DateFields last_run;
    Rule rule;
  } cases[] = {
      {{"mon", "1", "/n0900-1400"}, 8, 15, friday, Rule::run},
      {{"any", "0", "/none"}, 10, 20, earlier_today, Rule::run},
      {{"tue", "1", "/n0900-1400"}, 10, 20, earlier_today, Rule::wrong_day},
      {{"tue", "v", "/none"}, 10, 20, friday, Rule::wrong_day},
      {{"mon", "v", "/none"}, 10, 20, friday, Rule::version},
      {{"mon", "1", "/n0900-1400"}, 10, 20, earlier_today, Rule::booted_earlier},
      {{"mon", "1", "/n0900-1400"}, 10, 20, friday, Rule::inside_range},
      {{"mon", "0", "/n0900-1400"}, 10, 20, earlier_today, Rule::inside_range},
      {{"all", "1", "/n2200-0700"}, 23, 30, friday, Rule::inside_range},
      {{"all", "1", "/n2200-0700"}, 7, 0, friday, Rule::run},
  };
  for (const auto& c : cases) {
    const Decision d =
        decide_run(line_of(c.line), snapshot_of({1991, 6, 3, c.hour, c.minute, 0, 1}), c.last_run);
    EXPECT_EQ(d.rule, c.rule) << c.line[0] << " " << c.line[1] << " " << c.line[2] << " at "
                              << c.hour << ":" << c.minute;
  }
}

// A once-a-week line has no wrong day, and the range still holds after the
// week's run is due.
TEST(DecideRun, OnceAWeekRunsOnAnyDayUntilItRanThatWeek) {
  const DateFields last_friday{"fri", "31", "may", "17", "02", "1991"};
  const DateFields this_monday{"mon", "03", "jun", "07", "00", "1991"};
  const struct {
    std::vector<std::string> line;
    LocalTime now;
    DateFields last_run;
    Rule rule;
  } cases[] = {
      {{"mon", "w", "/n0900-1400"}, {1991, 6, 3, 8, 15, 0, 1}, last_friday, Rule::run},
      {{"mon", "w", "/n0900-1400"}, {1991, 6, 3, 10, 20, 0, 1}, last_friday, Rule::inside_range},
      {{"mon", "w", "/n0900-1400"}, {1991, 6, 4, 10, 20, 0, 2}, last_friday, Rule::inside_range},
      {{"mon", "w", "/n0900-1400"}, {1991, 6, 5, 8, 0, 0, 3}, last_friday, Rule::run},
      {{"mon", "w", "/n0900-1400"}, {1991, 6, 5, 8, 0, 0, 3}, this_monday, Rule::ran_this_week},
      // Ran this week and inside the range: the week's run is the reason.
      {{"mon", "w", "/n0900-1400"}, {1991, 6, 5, 10, 0, 0, 3}, this_monday, Rule::ran_this_week},
      {{"wed", "w", "/none"}, {1991, 6, 4, 8, 0, 0, 2}, this_monday, Rule::ran_this_week},
      {{"wed", "w", "/none"}, {1991, 6, 5, 0, 0, 0, 3}, this_monday, Rule::run},
      {{"all", "w", "/n2200-0700"}, {1991, 6, 3, 23, 30, 0, 1}, last_friday, Rule::inside_range},
      {{"all", "w", "/n2200-0700"}, {1991, 6, 4, 7, 0, 0, 2}, last_friday, Rule::run},
  };
  for (const auto& c : cases) {
    const Decision d = decide_run(line_of(c.line), snapshot_of(c.now), c.last_run);
    EXPECT_EQ(d.rule, c.rule) << c.line[0] << " " << c.line[1] << " " << c.line[2] << " on day "
                              << c.now.day << " at " << c.now.hour << ":" << c.now.minute;
  }
}

// A once-a-week line's record is its last run; every other line's is the
// last boot that counted.
TEST(SavesTheBoot, OnceAWeekOnlyWhenItRunsAndOtherwiseOutsideTheRange) {
  const struct {
    const char* number;
    Rule rule;
    bool saves;
  } cases[] = {
      {"w", Rule::run, true},
      {"w", Rule::ran_this_week, false},
      {"w", Rule::inside_range, false},
      {"1", Rule::run, true},
      {"1", Rule::booted_earlier, true},
      {"0", Rule::wrong_day, true},
      {"1", Rule::inside_range, false},
      {"v", Rule::version, true},
  };
  for (const auto& c : cases) {
    // The decision is made by hand and the line has "/none" throughout, so the answer can only
    // come from the number and the rule.
    Decision decided;
    decided.rule = c.rule;
    EXPECT_EQ(saves_the_boot(line_of({"mon", c.number, "/none"}), decided), c.saves)
        << c.number << " " << static_cast<int>(c.rule);
  }
}

// The weekday text belongs to the day the line asks for, Wednesday, and not to the Monday on the
// clock.
TEST(DecideRun, CarriesTheValuesItsTextsAreMadeFrom) {
  const DateFields earlier_today{"mon", "03", "jun", "08", "15", "1991"};
  const ClockSnapshot now = snapshot_of({1991, 6, 3, 10, 20, 0, 1});
  EXPECT_EQ(decide_run(line_of({"wed", "0", "/none"}), now, earlier_today).weekday, "Wednesday");
  const Decision inside = decide_run(line_of({"mon", "0", "/n0900-1400"}), now, earlier_today);
  EXPECT_EQ(inside.range.start, 900);
  EXPECT_EQ(inside.range.end, 1400);
}

}  // namespace
}  // namespace weekrun
