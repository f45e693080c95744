#include "common/halt_text.h"

#include <gtest/gtest.h>

namespace weekrun {
namespace {

TEST(Halted, PrintsOneLineBetweenBlankLinesAndKeepsItAsTheReason) {
  const struct {
    Verdict verdict;
    const char* line;
  } cases[] = {
      {halted("read the data file /opt/WEEKRUN.DAT", "Permission denied"),
       "Cannot read the data file /opt/WEEKRUN.DAT: Permission denied.  Program WEEKRUN halted."},
      {halted("write the data file /opt/WEEKRUN.DAT",
              Status::failed("No space left on device").about("/opt/WEEKRUN.DAT.tmp")),
       "Cannot write the data file /opt/WEEKRUN.DAT: /opt/WEEKRUN.DAT.tmp: No space left on "
       "device.  Program WEEKRUN halted."},
      {halted("read the computer's clock", Status::failed("Invalid argument")),
       "Cannot read the computer's clock: Invalid argument.  Program WEEKRUN halted."},
      {halted_because("The computer's clock gave a date and time out of range"),
       "The computer's clock gave a date and time out of range.  Program WEEKRUN halted."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.verdict.line(), c.line);
    EXPECT_EQ(c.verdict.text(), "\n\n    " + std::string(c.line) + " \n\n");
    EXPECT_EQ(c.verdict.exit_status(), kExitFailed);
  }
}

TEST(Halted, ANoticeBeforeItLeavesTheReasonAsItWas) {
  const Verdict v = halted("write the data file /x", "Read-only file system").after("NOTICE\n");
  EXPECT_EQ(v.text(),
            "NOTICE\n\n\n    Cannot write the data file /x: Read-only file system.  Program "
            "WEEKRUN halted. \n\n");
  EXPECT_EQ(v.line(),
            "Cannot write the data file /x: Read-only file system.  Program WEEKRUN halted.");
  EXPECT_EQ(v.outcome(), Verdict::Outcome::failed);
}

TEST(Halted, ATextWithoutALineApartIsItsOwnReason) {
  const Verdict v = Verdict::failed("the command's program x is not there.");
  EXPECT_EQ(v.line(), "the command's program x is not there.");
}

// DOS's resident part puts the processor's name and the system's reason
// between the pieces: they must make the same line as a halt made here.
TEST(HaltFrame, ItsPiecesAroundTheMissingPartsMakeTheSameText) {
  const HaltFrame frame = halt_frame("start the command processor ");
  EXPECT_EQ(frame.before + "C:\\COMMAND.COM" + frame.between + "File not found" + frame.after,
            halted("start the command processor C:\\COMMAND.COM", "File not found").text());
}

}  // namespace
}  // namespace weekrun
