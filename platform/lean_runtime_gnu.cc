// Linked into the release binary only. The C++ runtime's prebuilt string code
// and error helpers pull in the whole exception machinery (unwinder, an
// emergency pool allocated at start-up, dozens of C library symbols bound at
// every start). This program throws nothing, so it instantiates the string
// itself, without exceptions, and ends the process where the library would
// have thrown: only on a length or allocation failure, which cannot happen
// with its texts of a few kilobytes.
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

void* operator new(std::size_t size) {
  void* block = std::malloc(size ? size : 1);
  if (!block) std::abort();
  return block;
}
void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
