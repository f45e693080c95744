#pragma once

#include <string>
#include <string_view>

namespace weekrun {

// Letters A to Z become a to z; every other byte stays as it is.
std::string lower_case(std::string_view text);

// Up to `count` characters from position `start` (from 0); shorter or empty
// when the text ends first.
std::string_view cut(std::string_view text, std::size_t start, std::size_t count);

// Leading blanks and tabs skipped, an optional sign, then digits up to the
// first non-digit; no digits gives 0. Saturates instead of overflowing.
long decimal_value(std::string_view text);

// The decimal digits of `value`, zero-padded to `width`; wider when the
// value needs it.
void append_decimal(std::string* text, unsigned long value, int width = 1);

// Every line end made CR LF, as DOS's and Windows's consoles take them.
std::string with_crlf_line_ends(std::string_view text);

}  // namespace weekrun
