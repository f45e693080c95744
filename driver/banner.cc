/*
 * Prints two fixed texts through the console: the framed banner, and the usage for a line with too
 * few parameters. Both are adjacent string literals that the compiler joins, so the version is set
 * into the frame when the program is built.
 */
#include "driver/banner.h"

#include "common/version.h"

// The frame's line holds a version of four characters.
static_assert(sizeof(WEEKRUN_VERSION) == 5, "the banner's frame needs widening");

namespace weekrun {

// The blanks after the version are counted for its four characters, so that the closing star
// stands under those above. A version of another length needs a different run of blanks as well as
// a new size in the assertion.
void print_banner(Console& console) {
  console.print(
      "\n           *******************************************************"
      "\n           *                                                     *"
      "\n           *   Runs a command at boot on chosen days and hours   *"
      "\n           *   Usage: WEEKRUN day number /n_time-time program    *"
      "\n           *                    version " WEEKRUN_VERSION
      "                     *"
      "\n           *******************************************************\n\n");
}

void print_usage(Console& console) {
  console.print("\n");
  // Printed from its own constant, so that other code can name the reason in the same words; the
  // text below goes on from the end of that line.
  console.print(kUsageFirstLine);
  console.print(
      " \n\n"
      "   WEEKRUN Usage:\n"
      "   WEEKRUN day number /n_time-time program_path_&_name \n\n"
      "   Where day is a day of the week, or the word any, or all.\n"
      "      (eg., Mon Tue Wed Thu Fri Sat Sun Any All).\n"
      "   Where number is `1' if you only want the program to execute on the\n"
      "      first bootup of the day, or `0' to disregard the number of boots.\n"
      "   Where /n_time-time is a`/n' immediately followed by time range,\n"
      "      in military time, that the program should NOT execute (eg., /n0900-1400).\n"
      "      Enter '/none' if there are no hour limitations.\n"
      "   Where program_path_&_name is the full path and name of the file you\n"
      "      want executed (eg., c:\\util\\virus\\virscan).\n\n"
      "Examples: WEEKRUN MON 1 /none c:\\dos\\chkdsk c: \n"
      "   or     WEEKRUN ALL 1 /n0900-1400 c:\\util\\virus\\virscan c:\n\n"
      "\n\nIf you want to place WEEKRUN twice in your autoexec.bat, you need to\n"
      "copy WEEKRUN.EXE to WEEKR#2.EXE, or anything else you like, and then\n"
      "you may use the second copy of WEEKRUN like the first. This is done because \n"
      "both copies of WEEKRUN create their own datafile to keep track of the last\n"
      "time they ran.");
}

}  // namespace weekrun
