// What the compiler and the standard headers expect of a C library, for
// WEEKRUN.COM, which has none: the memory and string functions, operator new
// and delete on the free part of the segment, the library's error throws
// (there are no exceptions: a one-line reason and status 255), 64-bit
// division, and the entry that hands main its parameters.
#include <cstddef>
#include <cstdint>
#include <new>

#include "dos/dos_calls.h"

extern "C" char __heap_start[];
extern "C" char __heap_end[];

int main(int argc, char** argv);

namespace {

[[noreturn]] void halt(const char* reason) {
  static const char kStart[] = "\r\n\r\n    Cannot go on: ";
  static const char kEnd[] = ".  Program WEEKRUN halted. \r\n\r\n";
  std::size_t n = 0;
  while (reason[n]) ++n;
  dos::write(1, kStart, sizeof kStart - 1);
  dos::write(1, reason, n);
  dos::write(1, kEnd, sizeof kEnd - 1);
  dos::exit(255);
}

// First fit over one list of blocks, each with its size in front; a freed
// block is merged with free ones after it when next looked at.
struct Block {
  std::size_t size;  // of the block, this header included
  bool free;
};
constexpr std::size_t kAlign = 4;
char* heap_top = nullptr;  // the first byte never handed out

std::size_t rounded(std::size_t n) { return (n + sizeof(Block) + kAlign - 1) & ~(kAlign - 1); }

void* allocate(std::size_t n) {
  if (!heap_top) heap_top = __heap_start;
  const std::size_t wanted = rounded(n);
  for (char* p = __heap_start; p < heap_top;) {
    Block* block = reinterpret_cast<Block*>(p);
    if (block->free) {
      for (char* next = p + block->size; next < heap_top;) {
        Block* following = reinterpret_cast<Block*>(next);
        if (!following->free) break;
        block->size += following->size;
        next += following->size;
      }
      if (p + block->size == heap_top) {  // free up to the top: give it back
        heap_top = p;
        break;
      }
      if (block->size >= wanted) {
        block->free = false;
        return block + 1;
      }
    }
    p += block->size;
  }
  if (static_cast<std::size_t>(__heap_end - heap_top) < wanted) halt("out of memory");
  Block* block = reinterpret_cast<Block*>(heap_top);
  block->size = wanted;
  block->free = false;
  heap_top += wanted;
  return block + 1;
}

void release(void* p) {
  if (p) (static_cast<Block*>(p) - 1)->free = true;
}

}  // namespace

void* operator new(std::size_t n) { return allocate(n); }
void* operator new[](std::size_t n) { return allocate(n); }
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }

extern "C" {

void* memcpy(void* to, const void* from, std::size_t n) {
  auto* d = static_cast<unsigned char*>(to);
  const auto* s = static_cast<const unsigned char*>(from);
  while (n--) *d++ = *s++;
  return to;
}

void* memmove(void* to, const void* from, std::size_t n) {
  auto* d = static_cast<unsigned char*>(to);
  const auto* s = static_cast<const unsigned char*>(from);
  if (d < s) {
    while (n--) *d++ = *s++;
  } else {
    while (n--) d[n] = s[n];
  }
  return to;
}

void* memset(void* to, int value, std::size_t n) {
  auto* d = static_cast<unsigned char*>(to);
  while (n--) *d++ = static_cast<unsigned char>(value);
  return to;
}

int memcmp(const void* a, const void* b, std::size_t n) {
  const auto* x = static_cast<const unsigned char*>(a);
  const auto* y = static_cast<const unsigned char*>(b);
  for (; n; --n, ++x, ++y) {
    if (*x != *y) return *x < *y ? -1 : 1;
  }
  return 0;
}

void* memchr(const void* p, int value, std::size_t n) {
  const auto* s = static_cast<const unsigned char*>(p);
  for (; n; --n, ++s) {
    if (*s == static_cast<unsigned char>(value)) return const_cast<unsigned char*>(s);
  }
  return nullptr;
}

std::size_t strlen(const char* s) {
  std::size_t n = 0;
  while (s[n]) ++n;
  return n;
}

void __cxa_pure_virtual() { halt("a pure virtual function was called"); }

// 64-bit unsigned division by shifting, for the few such divisions there are.
std::uint64_t __udivmoddi4(std::uint64_t n, std::uint64_t d, std::uint64_t* rest) {
  if (d == 0) halt("division by zero");
  std::uint64_t quotient = 0, remainder = 0;
  for (int bit = 63; bit >= 0; --bit) {
    remainder = (remainder << 1) | ((n >> bit) & 1);
    if (remainder >= d) {
      remainder -= d;
      quotient |= std::uint64_t(1) << bit;
    }
  }
  if (rest) *rest = remainder;
  return quotient;
}
std::uint64_t __udivdi3(std::uint64_t n, std::uint64_t d) { return __udivmoddi4(n, d, nullptr); }
std::uint64_t __umoddi3(std::uint64_t n, std::uint64_t d) {
  std::uint64_t rest;
  __udivmoddi4(n, d, &rest);
  return rest;
}
std::int64_t __divdi3(std::int64_t n, std::int64_t d) {
  const bool negative = (n < 0) != (d < 0);
  const std::uint64_t q = __udivdi3(n < 0 ? -static_cast<std::uint64_t>(n) : n,
                                    d < 0 ? -static_cast<std::uint64_t>(d) : d);
  return negative ? -static_cast<std::int64_t>(q) : static_cast<std::int64_t>(q);
}
std::int64_t __moddi3(std::int64_t n, std::int64_t d) { return n - __divdi3(n, d) * d; }

// The own path, as DOS 3 and later leave it after the environment, then the
// command tail cut at blanks, as DOS's C libraries hand them to main. The
// tail itself stays in the program segment prefix, where the platform reads
// it as typed.
[[noreturn]] void dos_start() {
  dos::fail_critical_errors();
  static char words[128 + 128];
  static char* argv[32];
  // The prefix lies at offset 0 of the segment: the environment's segment at
  // 2Ch, the tail's length at 80h and its text from 81h.
  const std::uint16_t environment = *dos::at_offset<const std::uint16_t>(0x2c);
  std::uint16_t i = 0;
  while (dos::far_byte(environment, i) || dos::far_byte(environment, i + 1)) ++i;
  i += 4;  // the two zero bytes, and the count of strings that follow
  std::size_t n = 0;
  for (; n < 127 && (words[n] = static_cast<char>(dos::far_byte(environment, i))) != 0; ++n) ++i;
  words[n++] = 0;
  int argc = 0;
  argv[argc++] = words;
  const auto* typed = dos::at_offset<const unsigned char>(0x80);
  const std::size_t length = typed[0] < 127 ? typed[0] : 126;
  for (std::size_t t = 0; t < length && argc < 31;) {
    while (t < length && (typed[1 + t] == ' ' || typed[1 + t] == '\t')) ++t;
    if (t == length) break;
    argv[argc++] = &words[n];
    while (t < length && typed[1 + t] != ' ' && typed[1 + t] != '\t') {
      words[n++] = static_cast<char>(typed[1 + t++]);
    }
    words[n++] = 0;
  }
  argv[argc] = nullptr;
  dos::exit(main(argc, argv));
}

}  // extern "C"

namespace std {
void __throw_bad_alloc() { halt("out of memory"); }
void __throw_bad_array_new_length() { halt("out of memory"); }
void __throw_length_error(const char*) { halt("a text grew too long"); }
void __throw_logic_error(const char*) { halt("an internal error"); }
void __throw_out_of_range(const char*) { halt("an internal error"); }
void __throw_out_of_range_fmt(const char*, ...) { halt("an internal error"); }
void __throw_invalid_argument(const char*) { halt("an internal error"); }
void __throw_bad_optional_access() { halt("an internal error"); }
void __throw_bad_function_call() { halt("an internal error"); }
}  // namespace std
