#include "conditions/command_program.h"

#include <string_view>

namespace weekrun {
namespace {

// POSIX's special and regular builtins and its reserved words, and those
// dash and bash add that a boot script may use.
constexpr std::string_view kShellsOwn[] = {
    ".",       ":",        "[",    "alias",    "bg",     "break",  "case",  "cd",
    "command", "continue", "do",   "done",     "echo",   "elif",   "else",  "esac",
    "eval",    "exec",     "exit", "export",   "false",  "fc",     "fg",    "fi",
    "for",     "getopts",  "hash", "if",       "in",     "jobs",   "kill",  "local",
    "printf",  "pwd",      "read", "readonly", "return", "set",    "shift", "test",
    "then",    "times",    "trap", "true",     "type",   "ulimit", "umask", "unalias",
    "unset",   "until",    "wait", "while",    "!",      "{",      "}",     "source",
};

bool is_plain(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' ||
         c == '.' || c == '_' || c == '-' || c == '+' || c == ',' || c == ':' || c == '@';
}

}  // namespace

std::optional<std::string> program_of(const std::string& command_line) {
  const std::size_t start = command_line.find_first_not_of(" \t");
  if (start == std::string::npos) return std::nullopt;
  std::size_t end = start;
  while (end < command_line.size() && command_line[end] != ' ' && command_line[end] != '\t') {
    if (!is_plain(command_line[end])) return std::nullopt;
    ++end;
  }
  const std::string word = command_line.substr(start, end - start);
  for (std::string_view own : kShellsOwn) {
    if (word == own) return std::nullopt;
  }
  return word;
}

}  // namespace weekrun
