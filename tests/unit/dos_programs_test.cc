/*
 * Checks two judgements on DOS data: whether a path names a program, by its ending alone, and
 * whether a command tail is complete, by its length byte and the CR after it.
 */
#include "platform/dos/dos_programs.h"

#include <gtest/gtest.h>

namespace weekrun {
namespace {

// Case does not matter, but a dot and a name before it do: "C:\.COM" and "C:.EXE" have nothing in
// front of the ending.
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
      {"C:\\SHELL.ROM", false},
      {"C:\\SHELL.CXE", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_dos_program_name(c.path), c.program) << c.path;
}

TEST(DosPrograms, OnlyATailOfAtMost126CharactersEndedWhereItsLengthSaysIsWhole) {
  const struct {
    const char* name;
    unsigned length;
    int cr_at;  // where the CR stands after the length byte; -1: nowhere
    bool whole;
  } cases[] = {
      {"empty", 0, 0, true},
      {"a line", 20, 20, true},
      {"DOS's longest", 126, 126, true},
      {"one past it, ended by the byte after the area", 127, 127, false},
      {"a length byte of 255", 255, -1, false},
      {"no CR where the length says", 20, 25, false},
  };
  for (const auto& c : cases) {
    unsigned char tail[129];  // the area, and the program's first byte after it
    for (unsigned char& b : tail) b = 'x';
    tail[0] = static_cast<unsigned char>(c.length);
    // The text starts at byte 1, so length 126 puts the CR at byte 127, the area's last; length
    // 127 puts it at byte 128, outside.
    if (c.cr_at >= 0) tail[1 + c.cr_at] = '\r';
    EXPECT_EQ(is_whole_dos_tail(tail), c.whole) << c.name;
  }
}

}  // namespace
}  // namespace weekrun
