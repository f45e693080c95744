/*
 * Byte-wise text helpers that ignore the locale, so bytes outside ASCII pass through unchanged.
 */
#include "common/text.h"

#include <climits>

namespace weekrun {

std::string lower_case(std::string_view text) {
  std::string lowered(text);
  for (char& c : lowered) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lowered;
}

std::string_view cut(std::string_view text, std::size_t start, std::size_t count) {
  // substr throws when the start lies past the end; this gives an empty view instead.
  if (start >= text.size()) return {};
  return text.substr(start, count);
}

long decimal_value(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  long value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    const int digit = text[i] - '0';
    // Tested before multiplying, because signed overflow is undefined.
    if (value > (LONG_MAX - digit) / 10) {
      value = LONG_MAX;
      break;
    }
    value = value * 10 + digit;
  }
  // A saturated negative is -LONG_MAX, so the negation cannot overflow.
  return negative ? -value : value;
}

void append_decimal(std::string* text, unsigned long value, int width) {
  // Room for the 20 digits of a 64-bit value; `width` must not exceed 24.
  char digits[24];
  int count = 0;
  // Digits are stored lowest first and appended backwards: 7 at width 2 is stored as '7', '0' and
  // comes out as "07".
  for (; count < width || value > 0; ++count) {
    digits[count] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  while (count > 0) *text += digits[--count];
}

std::string with_crlf_line_ends(std::string_view text) {
  std::string lines;
  for (char c : text) {
    if (c == '\n') lines += '\r';
    lines += c;
  }
  return lines;
}

}  // namespace weekrun
