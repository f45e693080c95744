// FREEMEM: prints how many bytes of conventional memory DOS gave this
// program (from its prefix up to the top of its block), the memory a
// command started at this point gets.
#include <cstdint>

#include "dos/dos_calls.h"

int main(int, char**) {
  // The prefix's word at 2 is the segment just past the program's memory.
  const std::uint16_t top = *dos::at_offset<const std::uint16_t>(2);
  std::uint32_t bytes = static_cast<std::uint32_t>(top - dos::own_segment()) * 16u;
  char text[12];
  char* p = text + sizeof text;
  *--p = '\n';
  *--p = '\r';
  do {
    *--p = static_cast<char>('0' + bytes % 10);
    bytes /= 10;
  } while (bytes != 0);
  return dos::write(1, p, static_cast<std::size_t>(text + sizeof text - p)) ? 0 : 1;
}
