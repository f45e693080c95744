#pragma once

// DOS's error codes in DOS's words, on every system, so that they can be
// tested anywhere.
#include <cstdint>
#include <string>
#include <string_view>

namespace weekrun {

// The words as a table for the part of WEEKRUN.COM that stays in memory
// while the command runs: code bytes, each followed by its text and a NUL;
// a 0 code ends it.
std::string_view dos_error_table();

// The words for a code; "DOS error N" for a code without any.
std::string dos_error_text(std::uint16_t code);

// A critical error's cause N (INT 24h's) is DOS's error 19 + N: a write-
// protected disk, a drive not ready, a data error, a seek error...
constexpr std::uint16_t critical_error_code(std::uint8_t cause) { return 19 + cause; }

}  // namespace weekrun
