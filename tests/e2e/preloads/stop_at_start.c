/* Stops the program as it starts, before its main, so that a test can act
   between the exec and the run (WEEKRUN_STOP_AT_START set). The command it
   starts is not stopped. */
#include <signal.h>
#include <stdlib.h>

__attribute__((constructor)) static void stop_at_start(void) {
  if (!getenv("WEEKRUN_STOP_AT_START")) return;
  unsetenv("WEEKRUN_STOP_AT_START");
  raise(SIGSTOP);
}
