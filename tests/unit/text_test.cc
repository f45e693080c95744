/*
 * Pins how the text helpers treat the edges of their input: bytes beyond ASCII, a position past
 * the end, and a number too large for a long.
 */
#include "common/text.h"

#include <climits>
#include <string>

#include <gtest/gtest.h>

namespace weekrun {
namespace {

TEST(LowerCase, ChangesOnlyAToZ) {
  EXPECT_EQ(lower_case("MON /N0900-1400 C:\\DOS"), "mon /n0900-1400 c:\\dos");
  EXPECT_EQ(lower_case("@[`{\xC3\x84\xC9"), "@[`{\xC3\x84\xC9");
  // The explicit length keeps the NUL inside the string; a plain literal would end after "A".
  EXPECT_EQ(lower_case(std::string("A\0B", 3)), std::string("a\0b", 3));
}

TEST(Cut, TakesWhatIsThere) {
  EXPECT_EQ(cut("/none", 2, 2), "on");
  EXPECT_EQ(cut("/none", 4, 2), "e");
  // Position 6 is past the size of 5, where std::string::substr would throw; cut has to return an
  // empty string.
  EXPECT_EQ(cut("/none", 6, 1), "");
  EXPECT_EQ(cut("", 0, 3), "");
}

TEST(DecimalValue, FollowsTheLeadingNumber) {
  const struct {
    const char* text;
    long value;
  } cases[] = {
      {"1991", 1991},
      {"09", 9},
      {" \t42x", 42},
      {"-7", -7},
      {"+8", 8},
      {"", 0},
      {"ab", 0},
      {"0a", 0},
      {"- 5", 0},
      {"\n5", 0},
      {"99999999999999999999999", LONG_MAX},
  };
  for (const auto& c : cases) EXPECT_EQ(decimal_value(c.text), c.value) << c.text;
  // At the edge, whatever the width of a long: the largest value, and one
  // past it, which saturates.
  const std::string largest = std::to_string(LONG_MAX);
  std::string past = largest;
  // No carry is needed: LONG_MAX ends in 7 at 32 and at 64 bits, so 2147483647 becomes 2147483648.
  past.back() = static_cast<char>(past.back() + 1);
  EXPECT_EQ(decimal_value(largest), LONG_MAX);
  EXPECT_EQ(decimal_value(past), LONG_MAX) << past;
  EXPECT_EQ(decimal_value(largest + "9"), LONG_MAX);
}

}  // namespace
}  // namespace weekrun
