/*
 * Wraps the DOS interrupt so that a critical error comes back as an ordinary failed call. int21
 * clears a flag, makes the call and then looks at what the handler recorded; the other DOS
 * services here go through it. fail_critical_errors has to run first for that handler to be in
 * place.
 */
#include "dos/dos_calls.h"

extern "C" void dos_critical_error();
// Set by the critical-error handler (crt0.S) while a call runs.
extern "C" volatile std::uint8_t dos_critical_seen;
extern "C" volatile std::uint8_t dos_critical_cause;

namespace dos {

void int21(Registers& r) {
  dos_critical_seen = 0;
  bool carry;
  asm volatile("int $0x21"
               : "+a"(r.ax), "+b"(r.bx), "+c"(r.cx), "+d"(r.dx), "+S"(r.si), "+D"(r.di),
                 "=@ccc"(carry)
               :
               : "memory");
  r.carry = carry;
  // The handler's record overrides DOS's own result, even one that reports success.
  if (dos_critical_seen) {
    r.carry = true;
    r.ax = kCriticalError | dos_critical_cause;
  }
}

std::uint16_t own_segment() {
  std::uint16_t segment;
  asm("movw %%cs, %0" : "=r"(segment));
  return segment;
}

std::uint8_t far_byte(std::uint16_t segment, std::uint16_t offset) {
  std::uint8_t value;
  std::uint32_t address = offset;
  // ES is restored within the same asm block, because compiled code expects it to hold the
  // program's own segment.
  asm volatile("pushw %%es\n\tmovw %w1, %%es\n\tmovb %%es:(%2), %0\n\tpopw %%es"
               : "=q"(value)
               : "r"(segment), "r"(address)
               : "memory");
  return value;
}

void fail_critical_errors() {
  Registers r;
  // Function 25h sets an interrupt vector, here 24h, to DS:DX.
  r.ax = 0x2524;
  r.dx = offset_of(&dos_critical_error);
  int21(r);
}

void exit(int status) {
  Registers r;
  r.ax = static_cast<std::uint16_t>(0x4c00 | (status & 0xff));
  int21(r);
  // Keeps the noreturn promise should the call ever come back.
  for (;;) {
  }
}

bool write(std::uint16_t handle, const char* data, std::size_t size) {
  while (size > 0) {
    Registers r;
    r.ax = 0x4000;
    r.bx = handle;
    // The count register has 16 bits, so longer data goes out in pieces of at most 16384 bytes.
    r.cx = static_cast<std::uint16_t>(size > 0x4000 ? 0x4000 : size);
    r.dx = offset_of(data);
    int21(r);
    // DOS reports a full disk as a short count without the carry; stopping at zero also keeps the
    // loop from running forever.
    if (r.carry || r.ax == 0) return false;
    data += r.ax;
    size -= r.ax;
  }
  return true;
}

}  // namespace dos
