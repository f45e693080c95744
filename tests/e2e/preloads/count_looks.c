/* Counts the looks a run takes at names (lstat and lgetxattr calls), and
   writes the count to the file COUNT_LOOKS names as the run ends, so that
   a test can bound a run's work by calls rather than by time. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

static unsigned long looks;

int lstat(const char* path, struct stat* st) {
  ++looks;
  int (*real)(const char*, struct stat*) =
      (int (*)(const char*, struct stat*))dlsym(RTLD_NEXT, "lstat");
  return real(path, st);
}

ssize_t lgetxattr(const char* path, const char* name, void* value, size_t size) {
  ++looks;
  ssize_t (*real)(const char*, const char*, void*, size_t) =
      (ssize_t(*)(const char*, const char*, void*, size_t))dlsym(RTLD_NEXT, "lgetxattr");
  return real(path, name, value, size);
}

__attribute__((destructor)) static void write_count(void) {
  const char* file = getenv("COUNT_LOOKS");
  if (!file) return;
  int fd = open(file, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return;
  char text[32];
  int n = snprintf(text, sizeof text, "%lu\n", looks);
  if (n > 0) (void)!write(fd, text, (size_t)n);
  close(fd);
}
