#include "platform/dos_and_windows_command_line.h"

#include <gtest/gtest.h>

namespace weekrun {
namespace {

TEST(DosAndWindowsCommandLine, CutsParametersAsTheSystemDoesAndKeepsTheCommandAsTyped) {
  const struct {
    const char* line;
    std::vector<std::string> arguments;
    const char* command;
  } cases[] = {
      {R"(weekrun all 0 /none echo Hello World)",
       {"weekrun", "all", "0", "/none", "echo", "Hello", "World"},
       "echo Hello World"},
      {R"("C:\My Tools\weekrun.exe" MON 1 /n0900-1400 "C:\Program Files\t.bat" "two words")",
       {R"(C:\My Tools\weekrun.exe)", "MON", "1", "/n0900-1400", R"(C:\Program Files\t.bat)",
        "two words"},
       R"("C:\Program Files\t.bat" "two words")"},
      {"weekrun \t all  0\t/none   ", {"weekrun", "all", "0", "/none"}, ""},
      {"weekrun all 0", {"weekrun", "all", "0"}, ""},
      {R"(weekrun "a b"c 0 /none x)", {"weekrun", "a bc", "0", "/none", "x"}, "x"},
      {R"(weekrun a\\"b c" \"q\" a\\b x)", {"weekrun", R"(a\b c)", R"("q")", R"(a\\b)", "x"}, "x"},
      {R"(weekrun "say ""hi""" 0 /none echo "a & b" & exit 3)",
       {"weekrun", R"(say "hi")", "0", "/none", "echo", "a & b", "&", "exit", "3"},
       R"(echo "a & b" & exit 3)"},
      {R"(weekrun a\\\"b 0 /none x)", {"weekrun", R"(a\"b)", "0", "/none", "x"}, "x"},
      {R"(weekrun \" 0 /none x)", {"weekrun", R"(")", "0", "/none", "x"}, "x"},
      {R"(weekrun "a""b c" 0 /none x)", {"weekrun", R"(a"b c)", "0", "/none", "x"}, "x"},
      {R"(weekrun all 0 /none x "")", {"weekrun", "all", "0", "/none", "x", ""}, R"(x "")"},
      // "" as the line's last two characters, inside quotes: a quote.
      {R"(weekrun all 0 /none "x"")", {"weekrun", "all", "0", "/none", R"(x")"}, R"("x"")"},
      {R"("C:\w.exe"all 0 /none x)", {R"(C:\w.exe)", "all", "0", "/none", "x"}, "x"},
      // An empty quoted name is a name: the line after it stays whole.
      {R"("" all 0 /none x y)", {"", "all", "0", "/none", "x", "y"}, "x y"},
      {R"(""all 0 /none x)", {"", "all", "0", "/none", "x"}, "x"},
      // A quote left open runs to the end.
      {R"("C: b all 0 /none x)", {R"(C: b all 0 /none x)"}, ""},
      {"", {""}, ""},
  };
  for (const auto& c : cases) {
    const CutCommandLine cut = cut_dos_and_windows_command_line(c.line);
    EXPECT_EQ(cut.arguments, c.arguments) << c.line;
    EXPECT_EQ(cut.command_text, c.command) << c.line;
  }
}

}  // namespace
}  // namespace weekrun
