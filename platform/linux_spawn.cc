#include "platform/linux_spawn.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "platform/file_descriptor.h"

namespace weekrun {

#if WEEKRUN_HAVE_SPAWN_TCSETPGRP

namespace {

// Destroys what was initialised, on every way out.
struct SpawnSettings {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  int initialised = 0;
  ~SpawnSettings() {
    if (initialised >= 1) posix_spawn_file_actions_destroy(&actions);
    if (initialised >= 2) posix_spawnattr_destroy(&attributes);
  }
};

}  // namespace

int spawn_in_own_group(const SpawnRequest& request, pid_t& pid) {
  SpawnSettings s;
  if (int e = posix_spawn_file_actions_init(&s.actions); e != 0) return e;
  s.initialised = 1;
  if (int e = posix_spawnattr_init(&s.attributes); e != 0) return e;
  s.initialised = 2;
  // Every step must take, or the command would start with another signal
  // state or terminal than meant.
  if (request.terminal >= 0) {
    if (int e = posix_spawn_file_actions_addtcsetpgrp_np(&s.actions, request.terminal); e != 0) {
      return e;
    }
  }
  if (int e = posix_spawnattr_setsigdefault(&s.attributes, request.defaults); e != 0) return e;
  if (int e = posix_spawnattr_setsigmask(&s.attributes, request.mask); e != 0) return e;
  if (int e = posix_spawnattr_setpgroup(&s.attributes, 0); e != 0) return e;
  if (int e = posix_spawnattr_setflags(
          &s.attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);
      e != 0) {
    return e;
  }
  return posix_spawn(&pid, request.program, &s.actions, &s.attributes, request.argv,
                     request.environment);
}

#else

// A C library without the terminal hand-over in posix_spawn (glibc before
// 2.35): the child takes the terminal itself, as job-control shells do, and
// tells through a pipe closed on exec whether the exec failed.
int spawn_in_own_group(const SpawnRequest& request, pid_t& pid) {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return errno;
  FileDescriptor reader(ends[0]), writer(ends[1]);
  // The child must not run a handler of this program's before its exec.
  sigset_t all, before;
  if (sigfillset(&all) != 0 || sigprocmask(SIG_SETMASK, &all, &before) != 0) return errno;
  pid = fork();
  if (pid == 0) {
    int error = 0;
    if (setpgid(0, 0) != 0) error = errno;
    // From the background, taking the terminal would stop the child for it:
    // SIGTTOU stays blocked until then.
    if (error == 0 && request.terminal >= 0 && tcsetpgrp(request.terminal, getpgrp()) != 0) {
      error = errno;
    }
    for (int s = 1; error == 0 && s < NSIG; ++s) {
      if (sigismember(request.defaults, s) == 1 && signal(s, SIG_DFL) == SIG_ERR) error = errno;
    }
    if (error == 0 && sigprocmask(SIG_SETMASK, request.mask, nullptr) != 0) error = errno;
    if (error == 0) {
      execve(request.program, request.argv, request.environment);
      error = errno;
    }
    while (write(writer.get(), &error, sizeof error) < 0 && errno == EINTR) {
    }
    _exit(127);
  }
  const int forked = pid < 0 ? errno : 0;
  // Restoring what was set a moment ago with the same set cannot fail.
  (void)sigprocmask(SIG_SETMASK, &before, nullptr);
  if (forked != 0) return forked;
  // Both sides set the group, so that a signal passed on at once finds it.
  setpgid(pid, pid);
  writer.reset();
  int error = 0;
  ssize_t n;
  while ((n = read(reader.get(), &error, sizeof error)) < 0 && errno == EINTR) {
  }
  if (n <= 0) return 0;  // closed by the exec
  int ignored;
  while (waitpid(pid, &ignored, 0) < 0 && errno == EINTR) {
  }
  return error;
}

#endif

}  // namespace weekrun
