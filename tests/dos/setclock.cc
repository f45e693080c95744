// SETCLOCK YYYY MM DD HH MM SS: sets DOS's date and time for a test. DOSBox's
// shell has no DATE or TIME command and ignores the set-time call, so the
// time goes into the BIOS tick count too.
#include <cstdint>

#include "dos/dos_calls.h"

int main(int argc, char** argv) {
  if (argc != 7) return 1;
  int field[6] = {};
  for (int i = 0; i < 6; ++i) {
    for (const char* p = argv[1 + i]; *p; ++p) {
      if (*p < '0' || *p > '9') return 1;
      field[i] = field[i] * 10 + (*p - '0');
    }
  }
  dos::Registers date;
  date.ax = 0x2b00;
  date.cx = static_cast<std::uint16_t>(field[0]);
  date.dx = static_cast<std::uint16_t>(field[1] << 8 | field[2]);
  dos::int21(date);
  dos::Registers time;
  time.ax = 0x2d00;
  time.cx = static_cast<std::uint16_t>(field[3] << 8 | field[4]);
  time.dx = static_cast<std::uint16_t>(field[5] << 8);
  dos::int21(time);
  // 1193180 / 65536 ticks a second, in parts that fit 32 bits.
  const std::uint32_t seconds = field[3] * 3600u + field[4] * 60u + field[5];
  const std::uint32_t ticks = seconds * 18u + seconds * 2065u / 10000u + 1u;
  std::uint16_t high = static_cast<std::uint16_t>(ticks >> 16);
  std::uint16_t low = static_cast<std::uint16_t>(ticks);
  asm volatile("int $0x1a" : : "a"(std::uint16_t{0x0100}), "c"(high), "d"(low) : "memory", "cc");
  return date.ax & 0xff;  // 0 when DOS took the date
}
