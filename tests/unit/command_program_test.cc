#include "conditions/command_program.h"

#include <gtest/gtest.h>

namespace weekrun {
namespace {

TEST(CommandProgram, IsThePlainFirstWordThatNoShellRunsItself) {
  const struct {
    const char* line;
    const char* program;  // null: the shell's own
  } cases[] = {
      {"/usr/local/sbin/scan /home", "/usr/local/sbin/scan"},
      {"  scan\t--all > /var/log/scan.log", "scan"},
      {"./job.sh", "./job.sh"},
      {"backup-2.1+x", "backup-2.1+x"},
      {"", nullptr},
      {"   ", nullptr},
      {"echo ran >> /tmp/x", nullptr},  // a builtin
      {"exec scan", nullptr},
      {"if scan; then :; fi", nullptr},  // a keyword
      {"cd /tmp && scan", nullptr},
      {"FLAG=1 scan", nullptr},  // an assignment
      {"\"/opt/my scan\"", nullptr},
      {"$HOME/bin/scan", nullptr},
      {"scan;", nullptr},
      {"scan|tee log", nullptr},
      {"~/bin/scan", nullptr},
      {"scan* x", nullptr},
      // Each end of each range of plain characters, and the marks allowed.
      {"zipmissing", "zipmissing"},
      {"Zip", "Zip"},
      {"Alpha", "Alpha"},
      {"0day", "0day"},
      {"job9", "job9"},
      {"a,b", "a,b"},
      {"host:job", "host:job"},
      {"job@2", "job@2"},
  };
  for (const auto& c : cases) {
    const std::optional<std::string> program = program_of(c.line);
    if (c.program) {
      EXPECT_EQ(program, std::optional<std::string>(c.program)) << c.line;
    } else {
      EXPECT_EQ(program, std::nullopt) << c.line;
    }
  }
}

// cmd.exe's first word: paths with drives and backslashes, one quoted path,
// and none of cmd's own commands, in any case, "echo." among them.
TEST(CmdProgramOf, IsTheFirstWordWhereCmdStartsAProgram) {
  const struct {
    const char* line;
    const char* program;  // none for a null
  } cases[] = {
      {"C:\\nothere.exe", "C:\\nothere.exe"},
      {"  scan.exe /quick C:", "scan.exe"},
      {"SCAN /quick", "SCAN"},
      {R"("C:\Program Files\Scan\scan.exe" C:)", R"(C:\Program Files\Scan\scan.exe)"},
      {"..\\tools\\backup.cmd", "..\\tools\\backup.cmd"},
      {"ECHO Ran", nullptr},
      {"echo.", nullptr},
      {"Cd\\", nullptr},
      {"dir/w", nullptr},
      {"rem nothing", nullptr},
      {"start scan.exe", nullptr},
      {"scan.exe && del x", "scan.exe"},
      {"scan&del x", nullptr},
      {"%TOOLS%\\scan.exe", nullptr},
      {"scan^.exe", nullptr},
      {R"("unclosed)", nullptr},
      {R"("")", nullptr},
      {"", nullptr},
  };
  for (const auto& c : cases) {
    const std::optional<std::string> program = cmd_program_of(c.line);
    if (c.program) {
      EXPECT_EQ(program, std::optional<std::string>(c.program)) << c.line;
    } else {
      EXPECT_EQ(program, std::nullopt) << c.line;
    }
  }
}

}  // namespace
}  // namespace weekrun
