// Linked into the release binary only, where every boot pays for start-up.
//
// The C++ runtime's prebuilt string code and error helpers pull in the whole
// exception machinery (unwinder, an emergency pool allocated at start-up,
// dozens of C library symbols bound at every start). This program throws
// nothing, so it instantiates the string itself, without exceptions, and
// ends the process where the library would have thrown: only on a length or
// allocation failure, which its texts of a few kilobytes never reach.
//
// A run lives for milliseconds and allocates a few kilobytes, so memory
// comes from a static arena and is never given back; the C library's
// allocator is set up only if a huge parameter outgrows the arena.
#include <cstddef>
#include <cstdlib>
#include <new>
#include <string>

template class std::basic_string<char>;

namespace std {
[[noreturn]] void __throw_length_error(const char*) { std::abort(); }
[[noreturn]] void __throw_logic_error(const char*) { std::abort(); }
[[noreturn]] void __throw_out_of_range_fmt(const char*, ...) { std::abort(); }
[[noreturn]] void __throw_bad_alloc() { std::abort(); }
[[noreturn]] void __throw_bad_array_new_length() { std::abort(); }
}  // namespace std

namespace {

alignas(std::max_align_t) char arena[64 * 1024];
std::size_t arena_used = 0;

bool in_arena(const void* block) {
  const char* p = static_cast<const char*>(block);
  return p >= arena && p < arena + sizeof arena;
}

}  // namespace

void* operator new(std::size_t size) {
  constexpr std::size_t kAlign = alignof(std::max_align_t);
  const std::size_t rounded = (size + kAlign - 1) / kAlign * kAlign;
  if (rounded <= sizeof arena - arena_used) {
    void* block = arena + arena_used;
    arena_used += rounded;
    return block;
  }
  void* block = std::malloc(size ? size : 1);
  if (!block) std::abort();
  return block;
}

void operator delete(void* block) noexcept {
  if (!in_arena(block)) std::free(block);
}

void operator delete(void* block, std::size_t) noexcept { operator delete(block); }
