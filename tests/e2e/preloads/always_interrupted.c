/* Answers EINTR to every read of a data file, or every write of a temporary
   file (INTERRUPTED=read or write), as a FUSE file system may; or EIO to a
   read of a data file (INTERRUPTED=eio), as a failing disk does.
   "read-once" and "write-once": interrupted the first time only;
   "short-read" and "short-write": one byte a call, as a pipe or FUSE may
   give; "short-read-once": one byte the first time only. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "fd_path.h"

static int chosen(const char* call) {
  const char* chosen = getenv("INTERRUPTED");
  return chosen && strcmp(chosen, call) == 0;
}

static int interrupted_once(const char* call) {
  static int done;
  if (!chosen(call) || done) return 0;
  done = 1;
  errno = EINTR;
  return 1;
}

ssize_t read(int fd, void* buffer, size_t size) {
  if (chosen("read") && fd_names(fd, ".DAT")) {
    errno = EINTR;
    return -1;
  }
  if (chosen("eio") && fd_names(fd, ".DAT")) {
    errno = EIO;
    return -1;
  }
  if (fd_names(fd, ".DAT") && interrupted_once("read-once")) return -1;
  if (chosen("short-read") && fd_names(fd, ".DAT") && size > 1) size = 1;
  static int cut_once;
  if (chosen("short-read-once") && fd_names(fd, ".DAT") && size > 1 && !cut_once++) size = 1;
  ssize_t (*real)(int, void*, size_t) = (ssize_t(*)(int, void*, size_t))dlsym(RTLD_NEXT, "read");
  return real(fd, buffer, size);
}

ssize_t write(int fd, const void* data, size_t size) {
  if (chosen("write") && fd_names(fd, ".tmp")) {
    errno = EINTR;
    return -1;
  }
  if (fd_names(fd, ".tmp") && interrupted_once("write-once")) return -1;
  if (chosen("short-write") && fd_names(fd, ".tmp") && size > 1) size = 1;
  ssize_t (*real)(int, const void*, size_t) =
      (ssize_t(*)(int, const void*, size_t))dlsym(RTLD_NEXT, "write");
  return real(fd, data, size);
}
