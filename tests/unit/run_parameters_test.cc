/*
 * Checks how typed parameters become a run's settings: the first three are cut to fixed widths and
 * lower-cased, while the rest are joined into one command line that keeps its case.
 */
#include "common/run_parameters.h"

#include <gtest/gtest.h>

namespace weekrun {
namespace {

RunParameters build(std::vector<std::string> parameters) {
  return build_run_parameters(parameters);
}

TEST(RunParameters, CutsAndLowerCasesTheFirstThree) {
  const struct {
    std::vector<std::string> typed;
    const char* day;
    const char* number;
    const char* not_time;
  } cases[] = {
      {{"Monday", "1", "/none"}, "mon", "1", "/none"},
      {{"ALLDAYS", "V", "/N0900-1400"}, "all", "v", "/n0900-1400"},
      {{"anything", "10", "/n0900-14000"}, "any", "1", "/n0900-1400"},
      {{"", "", ""}, "", "", ""},
      {{"Mo", "1st", "/X"}, "mo", "1", "/x"},
  };
  for (const auto& c : cases) {
    const RunParameters p = build(c.typed);
    EXPECT_EQ(p.day, c.day) << c.typed[0];
    EXPECT_EQ(p.number, c.number) << c.typed[1];
    EXPECT_EQ(p.not_time, c.not_time) << c.typed[2];
    // The length is that of the text as typed, so an overlong switch can still be told from a good
    // one after the cut: /n0900-14000 is cut to 11 characters, yet its length stays 12.
    EXPECT_EQ(p.not_time_length, c.typed[2].size()) << c.typed[2];
  }
}

TEST(RunParameters, JoinsTheCommandLineWithItsCase) {
  EXPECT_EQ(build({"mon", "1", "/none"}).command_line, "");
  EXPECT_EQ(build({"mon", "1", "/none", "/home/me/Backup.sh"}).command_line, "/home/me/Backup.sh");
  // One blank goes between neighbours even when one of them is empty, so the empty parameter after
  // -R leaves two blanks in a row.
  EXPECT_EQ(build({"mon", "1", "/none", "/home/me/Backup.sh", "-R", "", "x y"}).command_line,
            "/home/me/Backup.sh -R  x y");
  EXPECT_EQ(build({"mon", "1", "/none", "C:\\UTIL\\VIRSCAN", "C:"}).command_line,
            "C:\\UTIL\\VIRSCAN C:");
}

TEST(RunParameters, ACommandTypedAsOneTextIsTakenAsItIs) {
  const RunParameters p =
      build_run_parameters({"MON", "1", "/none", "ECHO", "Hi"}, std::string("ECHO  \"Hi\""));
  EXPECT_EQ(p.day, "mon");
  EXPECT_EQ(p.command_line, "ECHO  \"Hi\"");
}

TEST(RunParameters, TakesParametersOfAnySize) {
  const std::string huge(1 << 20, 'X');
  const RunParameters p = build({huge, huge, huge, huge, huge});
  EXPECT_EQ(p.day, "xxx");
  EXPECT_EQ(p.number, "x");
  EXPECT_EQ(p.not_time, std::string(11, 'x'));
  EXPECT_EQ(p.not_time_length, huge.size());
  // Two parameters remain after the first three, joined by one blank: 2 * 1048576 + 1 = 2097153
  // characters.
  EXPECT_EQ(p.command_line.size(), 2 * huge.size() + 1);
}

}  // namespace
}  // namespace weekrun
