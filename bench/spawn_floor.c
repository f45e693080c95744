/* What handing over to the command processor costs by itself: start
 * `sh -c true`, wait for it, end with its status. Nothing else. */
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

int main(void) {
  char* argv[] = {"sh", "-c", "true", 0};
  pid_t pid;
  if (posix_spawn(&pid, "/bin/sh", 0, 0, argv, environ) != 0) return 255;
  int status;
  if (waitpid(pid, &status, 0) < 0) return 255;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 255;
}
