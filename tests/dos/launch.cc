// LAUNCH KB LENGTH PROGRAM WORDS...: starts PROGRAM as some loaders and
// shells do. With KB not 0, all of DOS's free memory but KB kilobytes is
// taken while it runs: a machine with little free memory. With LENGTH not
// 0, its command tail is LENGTH characters long (a blank, the words, then
// x up to that length), which DOS's own shell never hands over; LENGTH
// followed by "-" leaves out the CR that should end it. Ends with the
// program's status, all it took given back.
#include <cstdint>

#include "dos/dos_calls.h"

namespace {

struct ExecBlock {
  std::uint16_t environment = 0;  // the parent's
  std::uint16_t tail_offset, tail_segment;
  std::uint16_t fcb1_offset, fcb1_segment, fcb2_offset, fcb2_segment;
};

std::uint16_t saved_stack;

// DOS 2 kept no register across an EXEC: the stack is put back by hand.
bool exec(const char* program, ExecBlock* block) {
  std::uint16_t ax = 0x4b00;
  std::uint16_t dx = dos::offset_of(program);
  std::uint16_t bx = dos::offset_of(block);
  bool failed;
  asm volatile(
      "pushl %%ebp\n\t"
      "movw %%sp, %%cs:%[saved]\n\t"
      "int $0x21\n\t"
      "cli\n\t"
      "movw %%cs, %%bp\n\t"
      "movw %%bp, %%ss\n\t"
      "movw %%cs:%[saved], %%sp\n\t"
      "sti\n\t"
      "movw %%bp, %%ds\n\t"
      "movw %%bp, %%es\n\t"
      "popl %%ebp"
      : "+a"(ax), "+d"(dx), "+b"(bx), "=@ccc"(failed), [saved] "=m"(saved_stack)
      :
      : "ecx", "esi", "edi", "memory");
  return !failed;
}

// Takes all free memory but `kilobytes`; false where there is not that much.
bool leave_only(std::uint16_t kilobytes) {
  dos::Registers largest;
  largest.ax = 0x4800;
  largest.bx = 0xffff;  // more than there is: DOS answers with the most it has
  dos::int21(largest);
  const std::uint16_t leave = static_cast<std::uint16_t>(kilobytes * 64u);  // in paragraphs
  if (largest.bx <= leave) return false;
  dos::Registers take;
  take.ax = 0x4800;
  take.bx = static_cast<std::uint16_t>(largest.bx - leave);
  dos::int21(take);
  return !take.carry;  // given back when this program ends
}

unsigned number(const char* text, bool& dash) {
  unsigned value = 0;
  dash = false;
  for (const char* p = text; *p; ++p) {
    if (*p == '-' && p[1] == '\0') {
      dash = true;
    } else if (*p >= '0' && *p <= '9') {
      value = value * 10 + static_cast<unsigned>(*p - '0');
    } else {
      return 1000;
    }
  }
  return value;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) return 1;
  bool no_cr = false;
  const unsigned kilobytes = number(argv[1], no_cr);
  if (kilobytes > 640 || no_cr) return 1;
  unsigned length = number(argv[2], no_cr);
  if (length > 127) return 1;
  static unsigned char tail[128];
  unsigned at = 1;
  for (int i = 4; i < argc; ++i) {
    tail[at++] = ' ';
    for (const char* p = argv[i]; *p && at <= 127; ++p) tail[at++] = static_cast<unsigned char>(*p);
  }
  if (length == 0) length = at - 1;
  if (at <= length) tail[at++] = ' ';
  while (at <= length) tail[at++] = 'x';
  tail[0] = static_cast<unsigned char>(length);
  if (length < 127) tail[1 + length] = no_cr ? 'x' : '\r';
  if (kilobytes != 0 && !leave_only(static_cast<std::uint16_t>(kilobytes))) return 1;
  const std::uint16_t segment = dos::own_segment();
  ExecBlock block;
  block.tail_offset = dos::offset_of(tail);
  block.tail_segment = segment;
  block.fcb1_offset = 0x5c;
  block.fcb1_segment = segment;
  block.fcb2_offset = 0x6c;
  block.fcb2_segment = segment;
  if (!exec(argv[3], &block)) return 1;
  dos::Registers status;
  status.ax = 0x4d00;
  dos::int21(status);
  return status.ax & 0xff;
}
