/* Swaps the data file for a FIFO just before it is opened for reading,
   after the look that found a regular file there. */
#define _GNU_SOURCE
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include "open_hook.h"

static int before_open(const char* path, int flags) {
  static int done;
  size_t n = strlen(path);
  if (done || (flags & O_ACCMODE) != O_RDONLY || n < 12 || strcmp(path + n - 12, "/weekrun.DAT")) {
    return 0;
  }
  done = 1;
  char fifo[4096];
  snprintf(fifo, sizeof fifo, "%s.fifo", path);
  if (mkfifo(fifo, 0600) == 0) rename(fifo, path);
  return 0;
}
