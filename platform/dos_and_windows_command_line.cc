#include "platform/dos_and_windows_command_line.h"

namespace weekrun {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// The program's name ends at the first blank, or is quoted without escapes.
std::size_t end_of_program_name(std::string_view line, std::string* name) {
  std::size_t i = 0;
  if (!line.empty() && line[0] == '"') {
    const std::size_t close = line.find('"', 1);
    const std::size_t end = close == std::string_view::npos ? line.size() : close;
    *name = std::string(line.substr(1, end - 1));
    return close == std::string_view::npos ? end : end + 1;
  }
  while (i < line.size() && !is_blank(line[i])) ++i;
  *name = std::string(line.substr(0, i));
  return i;
}

// One parameter from `i`: 2n backslashes and a quote give n backslashes and
// open or close a quoted part, 2n+1 give n and a literal quote, "" inside
// quotes is a literal quote; other backslashes are themselves.
std::size_t end_of_parameter(std::string_view line, std::size_t i, std::string* parameter) {
  bool quoted = false;
  while (i < line.size() && (quoted || !is_blank(line[i]))) {
    if (line[i] == '\\') {
      std::size_t count = 0;
      while (i < line.size() && line[i] == '\\') ++count, ++i;
      if (i < line.size() && line[i] == '"') {
        parameter->append(count / 2, '\\');
        if (count % 2 == 1) {
          *parameter += '"';
          ++i;
        }
      } else {
        parameter->append(count, '\\');
      }
    } else if (line[i] == '"') {
      if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
        *parameter += '"';
        i += 2;
      } else {
        quoted = !quoted;
        ++i;
      }
    } else {
      *parameter += line[i++];
    }
  }
  return i;
}

}  // namespace

CutCommandLine cut_dos_and_windows_command_line(std::string_view line) {
  CutCommandLine cut;
  cut.arguments.emplace_back();
  std::size_t i = end_of_program_name(line, &cut.arguments.back());
  for (;;) {
    while (i < line.size() && is_blank(line[i])) ++i;
    if (i == line.size()) break;
    if (cut.arguments.size() == 4) cut.command_text = std::string(line.substr(i));
    cut.arguments.emplace_back();
    i = end_of_parameter(line, i, &cut.arguments.back());
  }
  return cut;
}

}  // namespace weekrun
