#include "driver/run_parameters.h"

#include <gtest/gtest.h>

namespace weekrun {
namespace {

RunParameters build(std::vector<std::string> parameters,
                    CommandCase command_case = CommandCase::keep) {
  return build_run_parameters(parameters, command_case);
}

TEST(RunParameters, CutsAndLowerCasesTheFirstThree) {
  const struct {
    const char* typed;
    const char* day;
  } days[] = {{"Monday", "mon"}, {"ALLDAYS", "all"}, {"anything", "any"}, {"", ""}, {"Mo", "mo"}};
  for (const auto& d : days) EXPECT_EQ(build({d.typed, "1", "/none"}).day, d.day) << d.typed;

  const struct {
    const char* typed;
    const char* number;
  } numbers[] = {{"V", "v"}, {"10", "1"}, {"", ""}, {"1st", "1"}};
  for (const auto& n : numbers) {
    EXPECT_EQ(build({"mon", n.typed, "/none"}).number, n.number) << n.typed;
  }
}

TEST(RunParameters, SplitsTheNotTimeSwitch) {
  const RunParameters p = build({"mon", "1", "/N0900-1400"});
  EXPECT_EQ(p.not_time, "/n0900-1400");
  EXPECT_EQ(p.not_time_length, 11u);
  EXPECT_EQ(p.switch_prefix, "/n");
  EXPECT_EQ(p.start_hour, "09");
  EXPECT_EQ(p.start_minute, "00");
  EXPECT_EQ(p.dash, "-");
  EXPECT_EQ(p.end_hour, "14");
  EXPECT_EQ(p.end_minute, "00");

  const RunParameters too_long = build({"mon", "1", "/n0900-14000"});
  EXPECT_EQ(too_long.not_time, "/n0900-1400");
  EXPECT_EQ(too_long.not_time_length, 12u);

  const RunParameters none = build({"mon", "1", "/none"});
  EXPECT_EQ(none.switch_prefix, "/n");
  EXPECT_EQ(none.start_hour, "on");
  EXPECT_EQ(none.start_minute, "e");
  EXPECT_EQ(none.dash, "");
  EXPECT_EQ(none.end_hour, "");
  EXPECT_EQ(none.end_minute, "");
}

TEST(RunParameters, JoinsTheCommandLine) {
  EXPECT_EQ(build({"mon", "1", "/none"}).command_line, "");
  EXPECT_EQ(build({"mon", "1", "/none", "/home/me/Backup.sh"}).command_line,
            "/home/me/Backup.sh");
  EXPECT_EQ(build({"mon", "1", "/none", "/home/me/Backup.sh", "-R", "", "x y"}).command_line,
            "/home/me/Backup.sh -R  x y");
  EXPECT_EQ(build({"mon", "1", "/none", "C:\\UTIL\\VIRUS\\VIRSCAN", "C:"}, CommandCase::lower)
                .command_line,
            "c:\\util\\virus\\virscan c:");
}

TEST(RunParameters, TakesParametersOfAnySize) {
  const std::string huge(1 << 20, 'X');
  const RunParameters p = build({huge, huge, huge, huge, huge});
  EXPECT_EQ(p.day, "xxx");
  EXPECT_EQ(p.number, "x");
  EXPECT_EQ(p.not_time, std::string(11, 'x'));
  EXPECT_EQ(p.not_time_length, huge.size());
  EXPECT_EQ(p.command_line.size(), 2 * huge.size() + 1);
}

}  // namespace
}  // namespace weekrun
