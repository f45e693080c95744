#include "platform/dos/dos_errors.h"

#include <gtest/gtest.h>

#include <map>

namespace weekrun {
namespace {

TEST(DosErrorText, EachCriticalErrorCauseHasDosWords) {
  const struct {
    std::uint8_t cause;
    const char* text;
  } cases[] = {
      {0, "Write-protected disk"}, {1, "Unknown unit"},
      {2, "Drive not ready"},      {4, "Data error"},
      {6, "Seek error"},           {7, "Unknown media type"},
      {8, "Sector not found"},     {10, "Write fault"},
      {11, "Read fault"},          {12, "General failure"},
      {15, "Invalid disk change"}, {3, "DOS error 22"},  // an unknown command: no words of its own
  };
  for (const auto& c : cases) {
    EXPECT_EQ(dos_error_text(critical_error_code(c.cause)), c.text) << int(c.cause);
  }
}

TEST(DosErrorText, OtherCodesHaveWordsOrTheirNumber) {
  const struct {
    std::uint16_t code;
    const char* text;
  } cases[] = {
      {2, "File not found"},      {5, "Access denied"}, {8, "Insufficient memory"},
      {11, "Invalid format"},     {39, "Disk full"},    {80, "File exists"},
      {0, "DOS error 0"},         {83, "DOS error 83"}, {258, "DOS error 258"},  // not code 2
      {65535, "DOS error 65535"},
  };
  for (const auto& c : cases) EXPECT_EQ(dos_error_text(c.code), c.text) << c.code;
}

// The resident part reads the table byte by byte: a code, its text, a NUL,
// and a 0 code at the end. Read that way it must say what dos_error_text says.
TEST(DosErrorTable, ReadAsTheResidentPartReadsIt) {
  const std::string_view table = dos_error_table();
  ASSERT_FALSE(table.empty());
  EXPECT_EQ(table.back(), '\0');
  std::map<int, std::string> read;
  std::size_t at = 0;
  while (table.at(at) != '\0') {
    const int code = static_cast<unsigned char>(table[at++]);
    const std::size_t end = table.find('\0', at);
    ASSERT_NE(end, std::string_view::npos);
    EXPECT_TRUE(read.emplace(code, std::string(table.substr(at, end - at))).second) << code;
    at = end + 1;
  }
  EXPECT_EQ(at, table.size() - 1);
  for (int code = 0; code < 256; ++code) {
    const auto found = read.find(code);
    const std::string expected =
        found == read.end() ? "DOS error " + std::to_string(code) : found->second;
    EXPECT_EQ(dos_error_text(static_cast<std::uint16_t>(code)), expected) << code;
  }
}

}  // namespace
}  // namespace weekrun
