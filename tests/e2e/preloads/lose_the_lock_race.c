/* Makes the lock file just before this run's exclusive create of it, as
   another first run would in the moment between its look and its create;
   or, PLANT=link or directory, plants that there instead, as someone who
   may write the directory could. */
#define _GNU_SOURCE
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "open_hook.h"

static int before_open(const char* path, int flags) {
  size_t n = strlen(path);
  if (!(flags & O_CREAT) || !(flags & O_EXCL) || n < 9 || strcmp(path + n - 9, ".DAT.lock")) {
    return 0;
  }
  const char* plant = getenv("PLANT");
  if (plant && strcmp(plant, "link") == 0) return symlink("target", path) == 0 ? 0 : -1;
  if (plant && strcmp(plant, "directory") == 0) return mkdir(path, 0700) == 0 ? 0 : -1;
  int (*real)(const char*, int, ...) = (int (*)(const char*, int, ...))dlsym(RTLD_NEXT, "open");
  int other = real(path, O_WRONLY | O_CREAT | O_EXCL, 0600);
  if (other >= 0) close(other);
  return 0;
}
