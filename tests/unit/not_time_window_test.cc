#include "conditions/not_time_window.h"

#include <gtest/gtest.h>

namespace weekrun {
namespace {

// Whether a boot at hour:minute falls inside the switch's range; the
// switch is valid.
bool restricted_at(const std::string& typed_switch, int hour, int minute) {
  std::optional<NotTimeRange> range;
  const LineFault fault = read_not_time(build_run_parameters({"mon", "1", typed_switch}), &range);
  EXPECT_EQ(fault, LineFault::none) << typed_switch;
  return range && restricts(*range, hour * 100L + minute);
}

LineFault fault_of(const std::string& typed_switch) {
  std::optional<NotTimeRange> range;
  const LineFault fault = read_not_time(build_run_parameters({"mon", "1", typed_switch}), &range);
  EXPECT_EQ(range.has_value(), fault == LineFault::none && typed_switch != "/none");
  return fault;
}

// Both ends are free, so 1200-1200 restricts nothing rather than the whole day. Across midnight a
// time is inside if it is past the first or before the second: for 2200-0700, 2300 and 300 are,
// 1200 is neither. 2359-0000 also wraps, but no minute lies between its ends.
TEST(CheckNotTime, RestrictsStrictlyInsideTheRange) {
  const struct {
    const char* typed;
    int hour, minute;
    bool restricted;
  } cases[] = {
      {"/n0900-1400", 8, 59, false},
      {"/n0900-1400", 9, 0, false},
      {"/n0900-1400", 9, 1, true},
      {"/n0900-1400", 13, 59, true},
      {"/n0900-1400", 14, 0, false},
      {"/n0900-1400", 23, 30, false},
      {"/N0900-1400", 10, 20, true},
      {"/n2200-2359", 22, 1, true},
      {"/n2200-2359", 23, 58, true},
      {"/n2200-2359", 23, 59, false},
      {"/n2200-2359", 0, 0, false},
      {"/n0000-0700", 0, 0, false},
      {"/n0000-0700", 0, 1, true},
      {"/n0000-0700", 6, 59, true},
      {"/n0000-0700", 7, 0, false},
      {"/n0000-0700", 23, 59, false},
      {"/n1200-1200", 12, 0, false},
      {"/n1200-1200", 11, 59, false},
      {"/none", 10, 20, false},
      {"/NONE", 3, 0, false},
      // A first time later than the second: the range runs across midnight.
      {"/n2200-0700", 23, 0, true},
      {"/n2200-0700", 3, 0, true},
      {"/n2200-0700", 22, 1, true},
      {"/n2200-0700", 6, 59, true},
      {"/n2200-0700", 0, 0, true},
      {"/n2200-0700", 23, 59, true},
      {"/n2200-0700", 22, 0, false},
      {"/n2200-0700", 7, 0, false},
      {"/n2200-0700", 12, 0, false},
      {"/n1400-0900", 8, 59, true},
      {"/n1400-0900", 9, 0, false},
      {"/n1400-0900", 14, 0, false},
      {"/n2359-0000", 23, 59, false},
      {"/n2359-0000", 0, 0, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(restricted_at(c.typed, c.hour, c.minute), c.restricted)
        << c.typed << " at " << c.hour << ":" << c.minute;
  }
}

TEST(CheckNotTime, TellsEachKindOfMalformedSwitch) {
  constexpr LineFault kNotTime = LineFault::not_time_switch;
  constexpr LineFault kDigit = LineFault::time_digits;
  constexpr LineFault kTime = LineFault::time_range;
  const struct {
    const char* typed;
    LineFault fault;
  } cases[] = {
      {"/none2", kNotTime},
      {"/n900-1400", kNotTime},
      {"/x0900-1400", kNotTime},
      {"", kNotTime},
      {"/n0900+1400", kNotTime},
      {"/n0900-14000", kNotTime},
      {"n/0900-1400", kNotTime},
      {"/n09a0-1400", kDigit},
      {"/n0900-140 ", kDigit},
      {"/n-900-1400", kDigit},
      {"/n2400-2500", kTime},
      {"/n0960-1000", kTime},
      {"/n0900-2400", kTime},
      {"/n0900-1360", kTime},
      // Every digit position on its own, and each bound on its own.
      {"/n0a00-1400", kDigit},
      {"/n090a-1400", kDigit},
      {"/n0900-a400", kDigit},
      {"/n0900-1a00", kDigit},
      {"/n0900-14a0", kDigit},
      {"/na900-1400", kDigit},
      {"/n0900-x400", kDigit},
      {"/n2400-0100", kTime},
      {"/n0060-0100", kTime},
  };
  for (const auto& c : cases) EXPECT_EQ(fault_of(c.typed), c.fault) << c.typed;
}

TEST(IsDigitText, AcceptsOneDecimalDigit) {
  for (const char* digit : {"0", "5", "9"}) EXPECT_TRUE(is_digit_text(digit)) << digit;
  // The slash and the colon are the neighbours of 0 and 9 in ASCII, so a bound off by one would
  // let them in.
  for (const char* other : {"a", " ", "", "12", "/", ":"})
    EXPECT_FALSE(is_digit_text(other)) << other;
}

}  // namespace
}  // namespace weekrun
