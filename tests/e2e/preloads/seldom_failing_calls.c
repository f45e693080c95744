/* Makes calls that seldom fail fail, as a seccomp filter, FUSE, an old
   kernel or a pool not ready at boot make them:
   FAIL=clock_gettime  clock_gettime fails with EPERM;
   FAIL=realpath       realpath fails with ENAMETOOLONG;
   FAIL=readlink-exe   readlink of /proc/self/exe fails with ENAMETOOLONG;
   FAIL=getrandom      getrandom fails with EAGAIN (FAIL=getrandom+urandom:
                       /dev/urandom cannot be opened either);
   FCHMOD=EOPNOTSUPP, ENOSYS or EPERM  every fchmod fails so;
   ACL=empty, one-byte or erange  each look at system.posix_acl_access
                       gives that;
   INTERRUPT=read or write, TIMES=N  the first N reads of the data file,
                       or writes of its temporary file, are interrupted;
   FAIL=fstat          an fstat of the data file or its temporary fails (EIO);
   FAIL=pipe2          every pipe fails (EMFILE);
   CREATED=PATH        the name of every exclusive create is noted there
                       (OPENED=PATH: of every open);
   STATVFS=fails       every statvfs fails (ENOSYS), as on a FUSE volume
                       that answers no statfs;
   STATVFS=reserved-only  a volume whose free blocks and inodes are all
                       kept for root (ext4's reserved blocks);
   STATVFS=uncounted-inodes  a volume that counts no inodes (btrfs,
                       vfat): f_files, f_ffree and f_favail 0;
   MKTIME=32-bit       mktime fails (EOVERFLOW) past 2038-01-19 03:14:07 UTC,
                       as where time_t has 32 bits. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

#include "fd_path.h"
#include "open_hook.h"

#define REAL(name, type) ((type)dlsym(RTLD_NEXT, name))

static int is(const char* variable, const char* value) {
  const char* set = getenv(variable);
  return set && strcmp(set, value) == 0;
}

static int interrupted(const char* call, int fd, const char* end) {
  static int times = -1;
  if (!is("INTERRUPT", call) || !fd_names(fd, end)) return 0;
  if (times < 0) times = getenv("TIMES") ? atoi(getenv("TIMES")) : 0;
  if (times == 0) return 0;
  --times;
  errno = EINTR;
  return 1;
}

int clock_gettime(clockid_t clock, struct timespec* now) {
  if (is("FAIL", "clock_gettime")) {
    errno = EPERM;
    return -1;
  }
  return REAL("clock_gettime", int (*)(clockid_t, struct timespec*))(clock, now);
}

char* realpath(const char* path, char* resolved) {
  if (is("FAIL", "realpath")) {
    errno = ENAMETOOLONG;
    return NULL;
  }
  return REAL("realpath", char* (*)(const char*, char*))(path, resolved);
}

ssize_t readlink(const char* path, char* buffer, size_t size) {
  if (is("FAIL", "readlink-exe") && strcmp(path, "/proc/self/exe") == 0) {
    errno = ENAMETOOLONG;
    return -1;
  }
  return REAL("readlink", ssize_t(*)(const char*, char*, size_t))(path, buffer, size);
}

ssize_t getrandom(void* buffer, size_t size, unsigned flags) {
  if (is("FAIL", "getrandom") || is("FAIL", "getrandom+urandom")) {
    errno = EAGAIN;
    return -1;
  }
  return REAL("getrandom", ssize_t(*)(void*, size_t, unsigned))(buffer, size, flags);
}

int fchmod(int fd, mode_t mode) {
  const char* failure = getenv("FCHMOD");
  if (failure) {
    errno = strcmp(failure, "ENOSYS") == 0  ? ENOSYS
            : strcmp(failure, "EPERM") == 0 ? EPERM
                                            : EOPNOTSUPP;
    return -1;
  }
  return REAL("fchmod", int (*)(int, mode_t))(fd, mode);
}

ssize_t lgetxattr(const char* path, const char* name, void* value, size_t size) {
  if (getenv("ACL") && strcmp(name, "system.posix_acl_access") == 0) {
    if (is("ACL", "empty")) {
      errno = ERANGE;  // a success leaves errno as it was, here from a failed look before
      return 0;
    }
    if (is("ACL", "one-byte") && size > 0) {
      ((char*)value)[0] = 2;
      return 1;
    }
    errno = ERANGE;
    return -1;
  }
  return REAL("lgetxattr", ssize_t(*)(const char*, const char*, void*, size_t))(path, name, value,
                                                                                size);
}

ssize_t read(int fd, void* buffer, size_t size) {
  if (interrupted("read", fd, ".DAT")) return -1;
  return REAL("read", ssize_t(*)(int, void*, size_t))(fd, buffer, size);
}

ssize_t write(int fd, const void* data, size_t size) {
  if (interrupted("write", fd, ".DAT.tmp")) return -1;
  return REAL("write", ssize_t(*)(int, const void*, size_t))(fd, data, size);
}

// Adds `path` to the file the variable names, if it is set.
static void note(const char* variable, const char* path) {
  const char* notes = getenv(variable);
  if (!notes) return;
  FILE* file = REAL("fopen", FILE * (*)(const char*, const char*))(notes, "a");
  if (file) {
    fprintf(file, "%s\n", path);
    fclose(file);
  }
}

static int before_open(const char* path, int flags) {
  if (is("FAIL", "getrandom+urandom") && strcmp(path, "/dev/urandom") == 0) {
    errno = EACCES;
    return -1;
  }
  if ((flags & O_CREAT) && (flags & O_EXCL)) note("CREATED", path);
  note("OPENED", path);
  return 0;
}

// An fstat of the data file or its temporary file (not the lock's).
static int is_record(int fd) { return (fd_names(fd, ".DAT") || fd_names(fd, ".DAT.tmp")); }

int fstat(int fd, struct stat* st) {
  if (is("FAIL", "fstat") && is_record(fd)) {
    errno = EIO;
    return -1;
  }
  return REAL("fstat", int (*)(int, struct stat*))(fd, st);
}

int fstat64(int fd, struct stat64* st) {
  if (is("FAIL", "fstat") && is_record(fd)) {
    errno = EIO;
    return -1;
  }
  return REAL("fstat64", int (*)(int, struct stat64*))(fd, st);
}

int pipe2(int ends[2], int flags) {
  if (is("FAIL", "pipe2")) {
    errno = EMFILE;
    return -1;
  }
  return REAL("pipe2", int (*)(int*, int))(ends, flags);
}

static int volume(const char* path, struct statvfs* st, int (*real)(const char*, struct statvfs*)) {
  if (is("STATVFS", "fails")) {
    memset(st, 0, sizeof *st);  // what a failed call leaves there is no answer
    errno = ENOSYS;
    return -1;
  }
  if (real(path, st) != 0) return -1;
  if (is("STATVFS", "reserved-only")) {
    st->f_bavail = 0;
    st->f_favail = 0;
  } else if (is("STATVFS", "uncounted-inodes")) {
    st->f_files = st->f_ffree = st->f_favail = 0;
  }
  return 0;
}

int statvfs(const char* path, struct statvfs* st) {
  return volume(path, st, REAL("statvfs", int (*)(const char*, struct statvfs*)));
}

// The same layout where off_t is 64 bits, as on every system this runs on.
int statvfs64(const char* path, struct statvfs64* st) {
  return volume(path, (struct statvfs*)st,
                REAL("statvfs64", int (*)(const char*, struct statvfs*)));
}

time_t mktime(struct tm* local) {
  const time_t seconds = REAL("mktime", time_t(*)(struct tm*))(local);
  if (is("MKTIME", "32-bit") && seconds > 2147483647) {
    errno = EOVERFLOW;
    return (time_t)-1;
  }
  return seconds;
}
