#pragma once

// The DOS services WEEKRUN.COM uses, through INT 21h. Offsets are within the
// program's one segment; a far address names another segment too.
#include <cstddef>
#include <cstdint>

namespace dos {

// A call that met a critical error ends with the carry set and this bit in
// ax, the cause (INT 24h's) in its low byte, whatever DOS itself returned.
constexpr std::uint16_t kCriticalError = 0x8000;

struct Registers {
  std::uint16_t ax = 0, bx = 0, cx = 0, dx = 0, si = 0, di = 0;
  bool carry = false;  // set: the call failed, and ax holds the error code
};

// INT 21h with the registers given; ES is the program's own segment.
void int21(Registers& r);

// The program's own segment (CS = DS = ES = SS in the tiny model).
std::uint16_t own_segment();

// One byte of another segment.
std::uint8_t far_byte(std::uint16_t segment, std::uint16_t offset);

// The near offset of an object of this program, as DOS takes it.
template <typename T>
std::uint16_t offset_of(T* p) {
  return static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(p));
}

// An object at a fixed offset of the segment (the program segment prefix
// lies at 0), hidden from the compiler, which would take offset 0 for null.
template <typename T>
T* at_offset(std::uint16_t offset) {
  T* p;
  asm("" : "=r"(p) : "0"(static_cast<std::uintptr_t>(offset)));
  return p;
}

// Installs the critical-error handler that fails the call.
void fail_critical_errors();

// Ends the program with `status`.
[[noreturn]] void exit(int status);

// Copies the plan (laid out in dos/plan_layout.h) after the resident part,
// gives every byte after that back to DOS, and runs the command processor
// (EXEC); ends the program with its status. Where the EXEC fails, puts the
// record back, prints the failure line with DOS's reason and ends with the
// plan's status. (resident.S)
extern "C" [[noreturn]] void start_resident(const char* plan, std::uint16_t size);

// Writes to a handle; false on failure.
bool write(std::uint16_t handle, const char* data, std::size_t size);

}  // namespace dos
