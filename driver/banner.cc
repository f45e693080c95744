#include "driver/banner.h"

namespace weekrun {

void print_banner(Console& console) {
  console.print("\n           *******************************************************");
  console.print("\n           *                                                     *");
  console.print("\n           *   Runs a command at boot on chosen days and hours   *");
  console.print("\n           *   Usage: WEEKRUN day number /n_time-time program    *");
  console.print("\n           *                    version 1.02                     *");
  console.print("\n           *******************************************************\n\n");
}

void print_usage(Console& console) {
  console.print("\nInsufficient number of parameters. \n\n");
  console.print("   WEEKRUN Usage:\n");
  console.print("   WEEKRUN day number /n_time-time program_path_&_name \n\n");
  console.print("   Where day is a day of the week, or the word any, or all.\n");
  console.print("      (eg., Mon Tue Wed Thu Fri Sat Sun Any All).\n");
  console.print("   Where number is `1' if you only want the program to execute on the\n");
  console.print("      first bootup of the day, or `0' to disregard the number of boots.\n");
  console.print("   Where /n_time-time is a`/n' immediately followed by time range,\n");
  console.print(
      "      in military time, that the program should NOT execute (eg., /n0900-1400).\n");
  console.print("      Enter '/none' if there are no hour limitations.\n");
  console.print("   Where program_path_&_name is the full path and name of the file you\n");
  console.print("      want executed (eg., c:\\util\\virus\\virscan).\n\n");
  console.print("Examples: WEEKRUN MON 1 /none c:\\dos\\chkdsk c: \n");
  console.print("   or     WEEKRUN ALL 1 /n0900-1400 c:\\util\\virus\\virscan c:\n\n");
  console.print("\n\nIf you want to place WEEKRUN twice in your autoexec.bat, you need to\n");
  console.print("copy WEEKRUN.EXE to WEEKR#2.EXE, or anything else you like, and then\n");
  console.print("you may use the second copy of WEEKRUN like the first. This is done because \n");
  console.print("both copies of WEEKRUN create their own datafile to keep track of the last\n");
  console.print("time they ran.");
}

}  // namespace weekrun
