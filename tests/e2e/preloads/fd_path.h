/* Whether an open descriptor's file name ends in `end`, as /proc tells it. */
#pragma once

#include <stdio.h>
#include <string.h>
#include <unistd.h>

static int fd_names(int fd, const char* end) {
  char link[64], path[4096];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  ssize_t n = readlink(link, path, sizeof path - 1);
  if (n < 0) return 0;
  path[n] = 0;
  size_t e = strlen(end);
  return (size_t)n >= e && strcmp(path + n - e, end) == 0;
}
