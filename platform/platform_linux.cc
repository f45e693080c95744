// The platform on Linux.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/file_descriptor.h"
#include "platform/system_platform.h"

extern char** environ;

namespace weekrun {
namespace {

constexpr char kShell[] = "/bin/sh";
constexpr int kForwardedSignals[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT};

std::string reason_of(int error) { return std::strerror(error); }

std::string directory_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string current_directory() {
  char buffer[PATH_MAX];
  return getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string();
}

std::string join(const std::string& directory, const std::string& name) {
  return directory.empty() || directory.back() == '/' ? directory + name
                                                      : directory + '/' + name;
}

bool is_executable_file(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

bool write_all(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// A signal handler can reach nothing but a static: the command it passes
// signals on to, while this program waits for it.
volatile sig_atomic_t command_to_signal = 0;

void pass_on(int signal, siginfo_t* info, void*) {
  // A terminal's signal reaches its whole foreground group, the command
  // included: only one sent to this program alone is passed on.
  if (info->si_code == SI_KERNEL) return;
  if (command_to_signal > 0) kill(command_to_signal, signal);
}

void on_alarm(int) {}

class LinuxPlatform final : public Platform {
 public:
  LinuxPlatform() {
    // A boot script may close standard output or give a pipe whose reader
    // goes away: that must neither kill this program nor let a file it opens
    // take the number of standard output.
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
      if (fcntl(fd, F_GETFD) < 0 && errno == EBADF) open("/dev/null", O_RDWR);
    }
    signal(SIGPIPE, SIG_IGN);
  }

  ~LinuxPlatform() override { flush(); }

  void print(std::string_view text) override { output_.append(text); }

  // One write for all that was printed; what standard output refuses is lost.
  void flush() override {
    write_all(STDOUT_FILENO, output_.data(), output_.size());
    output_.clear();
  }

  Status read_clock(LocalTime& now) override {
    const std::time_t seconds = std::time(nullptr);
    if (seconds == static_cast<std::time_t>(-1)) return Status::failed(reason_of(errno));
    std::tm local;
    if (!localtime_r(&seconds, &local)) {
      return Status::failed("the time cannot be broken into date and time");
    }
    now.year = local.tm_year + 1900;
    now.month = local.tm_mon + 1;
    now.day = local.tm_mday;
    now.hour = local.tm_hour;
    now.minute = local.tm_min;
    now.second = local.tm_sec;
    now.weekday = local.tm_wday;
    return Status::ok();
  }

  // The path the program was started by, made absolute but with links kept:
  // a link under another name is another copy with a data file of its own.
  std::string own_path(const std::string& argument_zero) override {
    if (!argument_zero.empty() && argument_zero[0] == '/') return argument_zero;
    if (argument_zero.find('/') != std::string::npos) {
      const std::string cwd = current_directory();
      if (!cwd.empty()) return join(cwd, argument_zero);
    } else if (!argument_zero.empty()) {
      const std::string found = search_path(argument_zero);
      if (!found.empty()) return found;
    }
    char buffer[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer);
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : argument_zero;
  }

  std::uint64_t user() const override { return geteuid(); }
  bool names_ignore_case() const override { return false; }

  Status inspect(const std::string& path, FileInfo& info) override {
    info = FileInfo{};
    struct stat directory;
    if (stat(directory_of(path).c_str(), &directory) != 0) return Status::failed(reason_of(errno));
    info.directory_owner = directory.st_uid;
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) {
      if (errno == ENOENT) return Status::ok();
      return Status::failed(reason_of(errno));
    }
    info.owner = st.st_uid;
    if (S_ISREG(st.st_mode)) {
      info.kind = FileInfo::Kind::regular;
    } else if (S_ISDIR(st.st_mode)) {
      info.kind = FileInfo::Kind::directory;
    } else if (S_ISLNK(st.st_mode)) {
      info.kind = FileInfo::Kind::link;
      char buffer[PATH_MAX];
      const ssize_t n = readlink(path.c_str(), buffer, sizeof buffer);
      if (n < 0) return Status::failed(reason_of(errno));
      if (n == static_cast<ssize_t>(sizeof buffer)) return Status::failed(reason_of(ENAMETOOLONG));
      info.link_target.assign(buffer, static_cast<std::size_t>(n));
    } else {
      info.kind = FileInfo::Kind::other;
    }
    return Status::ok();
  }

  Status read_file(const std::string& path, std::size_t limit, std::string& content) override {
    content.clear();
    // Look before opening: opening a device node can itself do something.
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) {
      return errno == ENOENT ? Status::missing(reason_of(errno)) : Status::failed(reason_of(errno));
    }
    if (!S_ISREG(st.st_mode)) return Status::not_regular();
    const FileDescriptor file(
        open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!file.valid()) {
      return errno == ENOENT ? Status::missing(reason_of(errno)) : Status::failed(reason_of(errno));
    }
    // It may have been swapped between the look and the open.
    if (fstat(file.get(), &st) != 0) return Status::failed(reason_of(errno));
    if (!S_ISREG(st.st_mode)) return Status::not_regular();
    content.resize(limit);
    std::size_t got = 0;
    while (got < limit) {
      const ssize_t n = read(file.get(), &content[got], limit - got);
      if (n == 0) break;
      if (n < 0) {
        if (errno == EINTR) continue;
        return Status::failed(reason_of(errno));
      }
      got += static_cast<std::size_t>(n);
    }
    content.resize(got);
    return Status::ok();
  }

  // Temporary file beside it, fsync, rename over, fsync the directory: the
  // file holds the old content or the new at every instant. The temporary
  // file has a fixed name, so that one left by a killed run goes away, and
  // is made anew and exclusively, so that nobody else's file stands in it.
  Status replace_file(const std::string& path, std::string_view content) override {
    struct stat existing;
    mode_t mode = 0644;  // less what the umask takes away
    bool keep_mode = false;
    if (lstat(path.c_str(), &existing) == 0) {
      if (!S_ISREG(existing.st_mode)) return Status::not_regular();
      mode = existing.st_mode & 0777;  // never a set-user-ID bit from someone else's file
      keep_mode = true;
    } else if (errno != ENOENT) {
      return Status::failed(reason_of(errno));
    }

    const std::string temporary = path + ".tmp";
    if (unlink(temporary.c_str()) != 0 && errno != ENOENT) {
      return Status::failed(reason_of(errno)).about(temporary);
    }
    FileDescriptor file(open(temporary.c_str(),
                             O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC,
                             mode));
    if (!file.valid()) return Status::failed(reason_of(errno)).about(temporary);
    const bool written = (!keep_mode || fchmod(file.get(), mode) == 0) &&
                         write_all(file.get(), content.data(), content.size()) &&
                         fsync(file.get()) == 0 && file.close();
    if (!written) {
      const int error = errno;
      unlink(temporary.c_str());
      return Status::failed(reason_of(error)).about(temporary);
    }
    if (rename(temporary.c_str(), path.c_str()) != 0) {
      const int error = errno;
      unlink(temporary.c_str());
      return Status::failed(reason_of(error));
    }
    return sync_directory(directory_of(path));
  }

  Status lock_directory(const std::string& directory, std::chrono::milliseconds wait) override {
    unlock_directory();
    FileDescriptor handle(open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!handle.valid()) return Status::failed(reason_of(errno));
    if (flock(handle.get(), LOCK_EX | LOCK_NB) != 0) {
      if (errno != EWOULDBLOCK) return Status::failed(reason_of(errno));
      const Status waited = wait_for_lock(handle.get(), wait);
      if (!waited.is_ok()) return waited;
    }
    lock_ = std::move(handle);
    return Status::ok();
  }

  void unlock_directory() override { lock_.reset(); }

  Status start_command(const std::string& command_line, std::string& processor) override {
    processor = kShell;
    char shell_name[] = "sh";
    char option[] = "-c";
    std::string line = command_line;
    char* const argv[] = {shell_name, option, &line[0], nullptr};

    // Signals meant for the command wait until it is there to take them.
    sigset_t forwarded;
    sigemptyset(&forwarded);
    for (int s : kForwardedSignals) sigaddset(&forwarded, s);
    sigset_t original;
    sigprocmask(SIG_BLOCK, &forwarded, &original);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);  // ignored here, not in the command
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &original);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    pid_t pid = 0;
    const int error = posix_spawn(&pid, kShell, nullptr, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    if (error == 0) {
      child_ = pid;
      command_to_signal = pid;
      struct sigaction passing = {};
      passing.sa_sigaction = pass_on;
      passing.sa_flags = SA_SIGINFO | SA_RESTART;
      sigemptyset(&passing.sa_mask);
      for (int s : kForwardedSignals) sigaction(s, &passing, nullptr);
    }
    sigprocmask(SIG_SETMASK, &original, nullptr);
    return error == 0 ? Status::ok() : Status::failed(reason_of(error));
  }

  int wait_for_command() override {
    int status = 0;
    while (waitpid(child_, &status, 0) < 0) {
      if (errno != EINTR) return 255;  // no child to wait for: cannot happen after a start
    }
    command_to_signal = 0;
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return WEXITSTATUS(status);
  }

  std::string_view line_end() const override { return "\n"; }

 private:
  // As the shell searches: the first directory in PATH with an executable
  // file of that name; an empty entry is the current directory.
  static std::string search_path(const std::string& name) {
    const char* path = std::getenv("PATH");
    const std::string directories = path ? path : "/bin:/usr/bin";
    std::size_t start = 0;
    while (start <= directories.size()) {
      std::size_t end = directories.find(':', start);
      if (end == std::string::npos) end = directories.size();
      std::string directory = directories.substr(start, end - start);
      if (directory.empty() || directory[0] != '/') {
        directory = join(current_directory(), directory.empty() ? "." : directory);
      }
      const std::string candidate = join(directory, name);
      if (is_executable_file(candidate)) return candidate;
      start = end + 1;
    }
    return {};
  }

  // A timer breaks the blocking flock after `wait`.
  static Status wait_for_lock(int fd, std::chrono::milliseconds wait) {
    struct sigaction quiet = {};
    struct sigaction previous;
    quiet.sa_handler = on_alarm;  // no SA_RESTART: the alarm breaks the wait
    sigemptyset(&quiet.sa_mask);
    sigaction(SIGALRM, &quiet, &previous);
    itimerval timer = {};
    timer.it_value.tv_sec = static_cast<time_t>(wait.count() / 1000);
    timer.it_value.tv_usec = static_cast<suseconds_t>(wait.count() % 1000 * 1000);
    setitimer(ITIMER_REAL, &timer, nullptr);
    const int rc = flock(fd, LOCK_EX);
    const int error = errno;
    timer = {};
    setitimer(ITIMER_REAL, &timer, nullptr);
    sigaction(SIGALRM, &previous, nullptr);
    if (rc == 0) return Status::ok();
    return error == EINTR ? Status::timed_out() : Status::failed(reason_of(error));
  }

  static Status sync_directory(const std::string& directory) {
    const FileDescriptor handle(open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!handle.valid()) return Status::failed(reason_of(errno));
    // Some file systems cannot sync a directory; the rename stands all the same.
    if (fsync(handle.get()) != 0 && errno != EINVAL) return Status::failed(reason_of(errno));
    return Status::ok();
  }

  std::string output_;
  FileDescriptor lock_;
  pid_t child_ = -1;
};

}  // namespace

std::unique_ptr<Platform> make_system_platform() { return std::make_unique<LinuxPlatform>(); }

Invocation system_invocation(int argc, char** argv) {
  return {std::vector<std::string>(argv, argv + argc), std::nullopt};
}

}  // namespace weekrun
