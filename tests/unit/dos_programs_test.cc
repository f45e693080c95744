#include "platform/dos_programs.h"

#include <gtest/gtest.h>

namespace weekrun {
namespace {

TEST(DosPrograms, OnlyANameEndingInComOrExeIsAProgram) {
  const struct {
    const char* path;
    bool program;
  } cases[] = {
      {"C:\\COMMAND.COM", true},
      {"C:\\FDOS\\BIN\\SHELL.EXE", true},
      {"c:\\dos\\command.com", true},
      {"A.Com", true},
      {"C:\\AUTOEXEC.BAT", false},
      {"C:\\README.TXT", false},
      {"C:\\SHELL", false},
      {"C:\\COMMAND.CO", false},
      {"C:\\COMMANDCOM", false},
      {"C:\\.COM", false},
      {"C:.EXE", false},
      {"", false},
      {".COM", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_dos_program_name(c.path), c.program) << c.path;
}

}  // namespace
}  // namespace weekrun
