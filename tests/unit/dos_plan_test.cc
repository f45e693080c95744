#include "platform/dos/dos_plan.h"

#include <gtest/gtest.h>

#include "dos/plan_layout.h"

namespace weekrun {
namespace {

// As resident.S reads the plan: a little-endian word at a slot...
std::size_t word_at(const std::string& plan, std::size_t slot) {
  // Goes through unsigned char because plain char may be signed, and a byte such as 0xFF would
  // then spread into the high bits. The bytes 0x34 0x12 give 0x1234.
  return static_cast<unsigned char>(plan[slot]) | static_cast<unsigned char>(plan[slot + 1]) << 8;
}
// ...naming a NUL-terminated text,
std::string text_at(const std::string& plan, std::size_t slot) {
  return std::string(plan.c_str() + word_at(plan, slot));
}
// or one whose length is the word after it.
std::string sized_at(const std::string& plan, std::size_t slot) {
  return plan.substr(word_at(plan, slot), word_at(plan, slot + 2));
}

TEST(DosPlan, EachFieldStandsWhereTheResidentPartReadsIt) {
  // The length is passed because the text holds NULs and would otherwise end at the first. The
  // literals are split after \x02 and \x05 since F and A are hex digits and would join the escape.
  const std::string reasons(
      "\x02"
      "File not found\0\x05"
      "Access denied\0\0",
      33);
  const std::string plan = make_dos_plan({"C:\\COMMAND.COM", " /C ECHO hi", "C:\\UTIL\\WEEKRUN.$$$",
                                          "C:\\UTIL\\WEEKRUN.DAT", "fri\r\n31\r\n",
                                          "\r\n\r\n    Cannot start C:\\COMMAND.COM: ",
                                          ".  Program WEEKRUN halted. \r\n\r\n", reasons, 255});
  EXPECT_EQ(text_at(plan, PLAN_PROCESSOR), "C:\\COMMAND.COM");
  const std::size_t tail = word_at(plan, PLAN_TAIL);
  ASSERT_EQ(static_cast<unsigned char>(plan[tail]), 11u);  // DOS's length byte
  EXPECT_EQ(plan.substr(tail + 1, 11), " /C ECHO hi");
  // The CR follows the length byte and the 11 characters, so it stands at 1 + 11 and is not
  // counted in the length.
  EXPECT_EQ(plan[tail + 12], '\r');
  EXPECT_EQ(text_at(plan, PLAN_TEMPORARY), "C:\\UTIL\\WEEKRUN.$$$");
  EXPECT_EQ(text_at(plan, PLAN_TARGET), "C:\\UTIL\\WEEKRUN.DAT");
  EXPECT_EQ(sized_at(plan, PLAN_RECORD), "fri\r\n31\r\n");
  EXPECT_EQ(sized_at(plan, PLAN_BEFORE), "\r\n\r\n    Cannot start C:\\COMMAND.COM: ");
  EXPECT_EQ(sized_at(plan, PLAN_AFTER), ".  Program WEEKRUN halted. \r\n\r\n");
  EXPECT_EQ(plan.substr(word_at(plan, PLAN_REASONS), reasons.size()), reasons);
  // The status word is the value itself, not an offset, so the loop below leaves it out.
  EXPECT_EQ(word_at(plan, PLAN_STATUS), 255u);
  // Every offset lies past the header, inside the plan.
  for (std::size_t slot : {PLAN_PROCESSOR, PLAN_TAIL, PLAN_TEMPORARY, PLAN_TARGET, PLAN_RECORD,
                           PLAN_BEFORE, PLAN_AFTER, PLAN_REASONS}) {
    EXPECT_GE(word_at(plan, slot), static_cast<std::size_t>(PLAN_HEADER_SIZE)) << slot;
    EXPECT_LT(word_at(plan, slot), plan.size()) << slot;
  }
}

// Past the first 256 bytes each word's high byte counts: a long record and
// the texts after it are still found.
TEST(DosPlan, FieldsPastTheFirst256BytesAreFound) {
  const std::string record(300, 'r');
  const std::string plan = make_dos_plan({"C:\\COMMAND.COM", " /C ECHO hi", "C:\\UTIL\\WEEKRUN.$$$",
                                          "C:\\UTIL\\WEEKRUN.DAT", record, "before ", " after",
                                          std::string(1, '\0'), 255});
  EXPECT_GE(word_at(plan, PLAN_AFTER), 256u);
  EXPECT_EQ(sized_at(plan, PLAN_RECORD), record);
  EXPECT_EQ(sized_at(plan, PLAN_BEFORE), "before ");
  EXPECT_EQ(sized_at(plan, PLAN_AFTER), " after");
  EXPECT_EQ(text_at(plan, PLAN_PROCESSOR), "C:\\COMMAND.COM");
}

TEST(DosPlan, KeepsTheAttributesAReplacementKeeps) {
  EXPECT_EQ(PLAN_KEPT_ATTRIBUTES, 0x02 | 0x04 | 0x20);  // hidden, system, archive
}

}  // namespace
}  // namespace weekrun
