/*
 * Works out which program a shell would start for a command line, without starting anything. Both
 * functions skip leading blanks and look at the first word alone. They give no answer when a
 * character could mean something special to the shell, or when an unquoted word is one the shell
 * runs itself. No answer therefore means "cannot tell from the text", not that the line is wrong.
 */
#include "conditions/command_program.h"

#include <string_view>

#include "common/text.h"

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

// A list of what is allowed: quotes, '$', '*', '~' and bytes outside ASCII all end the search. '='
// is left out so that "A=1 prog" does not yield "A=1" as its program.
bool is_plain(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' ||
         c == '.' || c == '_' || c == '-' || c == '+' || c == ',' || c == ':' || c == '@';
}

// cmd.exe's own commands, which it runs itself.
constexpr std::string_view kCmdsOwn[] = {
    "assoc", "break", "call",   "cd",     "chdir", "cls",    "color",    "copy",     "date",
    "del",   "dir",   "echo",   "erase",  "exit",  "for",    "ftype",    "goto",     "if",
    "md",    "mkdir", "mklink", "move",   "path",  "pause",  "popd",     "prompt",   "pushd",
    "rd",    "rem",   "ren",    "rename", "rmdir", "set",    "setlocal", "endlocal", "shift",
    "start", "time",  "title",  "type",   "ver",   "verify", "vol",
};

// What cmd would take as something else than a name: its operators, its
// expansions and its escape.
bool is_cmd_special(char c) {
  // A list of what is refused, unlike is_plain, so backslashes, drive letters and letters outside
  // ASCII remain possible in a name.
  return c == '&' || c == '|' || c == '<' || c == '>' || c == '^' || c == '%' || c == '!' ||
         c == '(' || c == ')' || c == '"' || c == '=' || c == ';' || c == ',';
}

}  // namespace

std::optional<std::string> cmd_program_of(const std::string& command_line) {
  const std::size_t start = command_line.find_first_not_of(" \t");
  if (start == std::string::npos) return std::nullopt;
  std::string word;
  std::size_t end = start;
  // A quoted path may hold blanks: "C:\My Tools\run.exe" comes back without its quotes. It returns
  // before the table of cmd's own commands is consulted. An unclosed or empty quote gives none.
  if (command_line[start] == '"') {
    end = command_line.find('"', start + 1);
    if (end == std::string::npos) return std::nullopt;
    word = command_line.substr(start + 1, end - start - 1);
    if (word.empty()) return std::nullopt;
    for (char c : word) {
      // cmd expands %NAME% inside quotes too, so quoted text is tested as well.
      if (is_cmd_special(c)) return std::nullopt;
    }
    return word;
  }
  while (end < command_line.size() && command_line[end] != ' ' && command_line[end] != '\t') {
    if (is_cmd_special(command_line[end])) return std::nullopt;
    ++end;
  }
  word = command_line.substr(start, end - start);
  // cmd ignores case in its command names, so the comparison uses a lowered copy; the caller gets
  // the word as written.
  const std::string lowered = lower_case(word);
  // "echo." and "cd\" are cmd's own commands too: a name ends at these.
  const std::string_view head =
      std::string_view(lowered).substr(0, lowered.find_first_of(".\\/:+"));
  for (std::string_view own : kCmdsOwn) {
    // "echo." has the head "echo" and gives none, and so does "start.exe"; "C:\dos\x.exe" has the
    // head "c", which matches nothing.
    if (head == own) return std::nullopt;
  }
  return word;
}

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
    // Whole word and exact case: "echo" is the shell's own, while "/bin/echo" is a program.
    if (word == own) return std::nullopt;
  }
  return word;
}

}  // namespace weekrun
