/* Makes the lock file just before this run's exclusive create of it, as
   another first run would in the moment between its look and its create. */
#define _GNU_SOURCE
#include <string.h>
#include <unistd.h>

#include "open_hook.h"

static int before_open(const char* path, int flags) {
  size_t n = strlen(path);
  if (!(flags & O_CREAT) || !(flags & O_EXCL) || n < 9 || strcmp(path + n - 9, ".DAT.lock")) {
    return 0;
  }
  int (*real)(const char*, int, ...) = (int (*)(const char*, int, ...))dlsym(RTLD_NEXT, "open");
  int other = real(path, O_WRONLY | O_CREAT | O_EXCL, 0600);
  if (other >= 0) close(other);
  return 0;
}
