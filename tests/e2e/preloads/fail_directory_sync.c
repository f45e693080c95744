/* Fails the sync of a directory, as a disk that errs at the worst moment:
   its fsync (EIO), or, DIRECTORY_SYNC=open, the open of a directory made
   after a rename (EMFILE, as when the run is out of descriptors). */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include "open_hook.h"

static int renamed;

static int opens_fail(void) {
  const char* chosen = getenv("DIRECTORY_SYNC");
  return chosen && strcmp(chosen, "open") == 0;
}

int rename(const char* from, const char* to) {
  int (*real)(const char*, const char*) =
      (int (*)(const char*, const char*))dlsym(RTLD_NEXT, "rename");
  const int done = real(from, to);
  if (done == 0) renamed = 1;
  return done;
}

static int before_open(const char* path, int flags) {
  (void)path;
  if (renamed && opens_fail() && (flags & O_DIRECTORY)) {
    errno = EMFILE;
    return -1;
  }
  return 0;
}

int fsync(int fd) {
  struct stat st;
  if (!opens_fail() && fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    errno = EIO;
    return -1;
  }
  int (*real)(int) = (int (*)(int))dlsym(RTLD_NEXT, "fsync");
  return real(fd);
}
