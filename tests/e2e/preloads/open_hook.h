/* open and open64 for a preload: each asks the preload's own before_open
   first, which may make the open fail (-1, errno set) or let it go on (0). */
#pragma once

#include <dlfcn.h>
#include <fcntl.h>
#include <stdarg.h>

static int before_open(const char* path, int flags);

static int forward_open(const char* symbol, const char* path, int flags, int mode) {
  if (before_open(path, flags) != 0) return -1;
  int (*real)(const char*, int, ...) = (int (*)(const char*, int, ...))dlsym(RTLD_NEXT, symbol);
  return real(path, flags, mode);
}

#define WEEKRUN_OPEN(symbol)                              \
  int symbol(const char* path, int flags, ...) {          \
    va_list list;                                         \
    va_start(list, flags);                                \
    int mode = (flags & O_CREAT) ? va_arg(list, int) : 0; \
    va_end(list);                                         \
    return forward_open(#symbol, path, flags, mode);      \
  }

WEEKRUN_OPEN(open)
WEEKRUN_OPEN(open64)
