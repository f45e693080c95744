/* Holds the run at a named point until the test lets it go, so that a
   test can arrange what another run does meanwhile. HOLD_AT names the
   point: "unlink" (a removal of a name ending in HOLD_NAME, as of a
   temporary file while the lock is held), "rename" (a rename onto such a
   name), "create" (an exclusive create of one) or "readlink" (a read of
   a link of that name, after the look that found it). Once there, the
   first time only, it makes the file HOLD_REACHED and waits until the
   file HOLD_UNTIL exists, 20 s at most. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include "open_hook.h"

static int is_the_point(const char* point, const char* path) {
  const char* at = getenv("HOLD_AT");
  const char* name = getenv("HOLD_NAME");
  static int held;
  if (held || !at || !name || strcmp(at, point) != 0) return 0;
  size_t n = strlen(path), e = strlen(name);
  if (n < e || strcmp(path + n - e, name) != 0) return 0;
  held = 1;
  return 1;
}

static void hold(void) {
  int (*real_open)(const char*, int, ...) =
      (int (*)(const char*, int, ...))dlsym(RTLD_NEXT, "open");
  int reached = real_open(getenv("HOLD_REACHED"), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  if (reached >= 0) close(reached);
  const struct timespec tick = {0, 10 * 1000 * 1000};
  for (int i = 0; i < 2000 && access(getenv("HOLD_UNTIL"), F_OK) != 0; ++i) nanosleep(&tick, 0);
}

int unlink(const char* path) {
  if (is_the_point("unlink", path)) hold();
  int (*real)(const char*) = (int (*)(const char*))dlsym(RTLD_NEXT, "unlink");
  return real(path);
}

int rename(const char* from, const char* to) {
  if (is_the_point("rename", to)) hold();
  int (*real)(const char*, const char*) =
      (int (*)(const char*, const char*))dlsym(RTLD_NEXT, "rename");
  return real(from, to);
}

ssize_t readlink(const char* path, char* buffer, size_t size) {
  if (is_the_point("readlink", path)) hold();
  ssize_t (*real)(const char*, char*, size_t) =
      (ssize_t(*)(const char*, char*, size_t))dlsym(RTLD_NEXT, "readlink");
  return real(path, buffer, size);
}

static int before_open(const char* path, int flags) {
  if ((flags & O_CREAT) && (flags & O_EXCL) && is_the_point("create", path)) hold();
  return 0;
}
