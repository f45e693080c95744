/*
 * Finds the words for a DOS error code in one packed table, which is also handed out whole so that
 * the resident part says the same. Each code byte has a literal of its own, since a hex escape
 * would take in a following letter such as the F of "File".
 */
#include "platform/dos/dos_errors.h"

namespace weekrun {
namespace {

// The literal's own NUL is the 0 code at the end.
constexpr char kReasons[] =
    "\x02"
    "File not found\0"
    "\x03"
    "Path not found\0"
    "\x04"
    "Too many open files\0"
    "\x05"
    "Access denied\0"
    "\x06"
    "Invalid handle\0"
    "\x08"
    "Insufficient memory\0"
    "\x0b"
    "Invalid format\0"
    "\x0f"
    "Invalid drive\0"
    "\x13"
    "Write-protected disk\0"
    "\x14"
    "Unknown unit\0"
    "\x15"
    "Drive not ready\0"
    "\x17"
    "Data error\0"
    "\x19"
    "Seek error\0"
    "\x1a"
    "Unknown media type\0"
    "\x1b"
    "Sector not found\0"
    "\x1d"
    "Write fault\0"
    "\x1e"
    "Read fault\0"
    "\x1f"
    "General failure\0"
    "\x20"
    "Sharing violation\0"
    "\x21"
    "Lock violation\0"
    "\x22"
    "Invalid disk change\0"
    "\x27"
    "Disk full\0"
    "\x50"
    "File exists\0";

}  // namespace

// The size is given because the table is full of NULs: a length found by searching for one would
// end after the first text.
std::string_view dos_error_table() { return {kReasons, sizeof kReasons}; }

std::string dos_error_text(std::uint16_t code) {
  for (const char* entry = kReasons; *entry != 0;) {
    const auto entry_code = static_cast<unsigned char>(*entry++);
    const char* text = entry;
    // Stops just past the text's NUL, on the next code byte or on the closing 0.
    while (*entry++ != 0) {
    }
    if (entry_code == code) return text;
  }
  std::string digits;
  do {
    digits.insert(digits.begin(), static_cast<char>('0' + code % 10));
    code /= 10;
  } while (code != 0);
  return "DOS error " + digits;
}

}  // namespace weekrun
