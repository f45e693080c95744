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

}  // namespace
}  // namespace weekrun
