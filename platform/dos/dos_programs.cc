/*
 * Two checks made before a command is started, one on the processor's file name and one on the
 * command tail.
 */
#include "platform/dos/dos_programs.h"

namespace weekrun {

bool is_dos_program_name(std::string_view path) {
  if (path.size() < 5) return false;  // a name before the extension
  const std::string_view end = path.substr(path.size() - 4);
  const auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
  const bool com = upper(end[1]) == 'C' && upper(end[2]) == 'O' && upper(end[3]) == 'M';
  const bool exe = upper(end[1]) == 'E' && upper(end[2]) == 'X' && upper(end[3]) == 'E';
  const char before = path[path.size() - 5];
  return end[0] == '.' && (com || exe) && before != '\\' && before != ':';
}

// The length is tested first, which keeps the index of the CR within the 128 bytes: 1 + 126 is
// 127.
bool is_whole_dos_tail(const unsigned char* tail) {
  return tail[0] <= kLongestDosTail && tail[1 + tail[0]] == '\r';
}

}  // namespace weekrun
