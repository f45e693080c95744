// The platform on Linux.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/system_platform.h"

extern char** environ;

namespace weekrun {
namespace {

// The calls of every run, made directly: the C library's wrapper for each
// costs a symbol lookup at its first call, more than the call itself. The
// clock stays with the C library, where faketime sets it for the tests.
namespace sys {
int open(const char* path, int flags, mode_t mode = 0) {
  return static_cast<int>(syscall(SYS_openat, AT_FDCWD, path, flags, mode));
}
int close(int fd) { return static_cast<int>(syscall(SYS_close, fd)); }
ssize_t read(int fd, void* buffer, std::size_t size) { return syscall(SYS_read, fd, buffer, size); }
ssize_t write(int fd, const void* data, std::size_t size) {
  return syscall(SYS_write, fd, data, size);
}
int fsync(int fd) { return static_cast<int>(syscall(SYS_fsync, fd)); }
int flock(int fd, int operation) { return static_cast<int>(syscall(SYS_flock, fd, operation)); }
int rename(const char* from, const char* to) {
  return static_cast<int>(syscall(SYS_renameat, AT_FDCWD, from, AT_FDCWD, to));
}
ssize_t readlink(const char* path, char* buffer, std::size_t size) {
  return syscall(SYS_readlinkat, AT_FDCWD, path, buffer, size);
}
}  // namespace sys

constexpr unsigned kLockWaitSeconds = 5;
constexpr int kMostLinksFollowed = 40;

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

// Follows symbolic links so that a linked data file stays a link and the new
// content lands in the file it points to.
std::string link_target(const std::string& path) {
  std::string current = path;
  for (int i = 0; i < kMostLinksFollowed; ++i) {
    char buffer[PATH_MAX];
    const ssize_t n = sys::readlink(current.c_str(), buffer, sizeof buffer);
    if (n < 0 || n == static_cast<ssize_t>(sizeof buffer)) break;
    const std::string link(buffer, static_cast<std::size_t>(n));
    current = link[0] == '/' ? link : join(directory_of(current), link);
  }
  return current;
}

bool write_all(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = sys::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

void on_alarm(int) {}

class LinuxPlatform final : public Platform {
 public:
  ~LinuxPlatform() override {
    flush();
    unlock_file();
  }

  void print(std::string_view text) override {
    if (text.size() > sizeof output_ - used_) {
      flush();
      if (text.size() > sizeof output_) {
        write_all(STDOUT_FILENO, text.data(), text.size());
        return;
      }
    }
    std::memcpy(output_ + used_, text.data(), text.size());
    used_ += text.size();
  }

  // A run's texts fit in the buffer, so standard output sees one write.
  void flush() override {
    write_all(STDOUT_FILENO, output_, used_);
    used_ = 0;
  }

  bool read_clock(LocalTime& now, std::string& reason) override {
    const std::time_t seconds = std::time(nullptr);
    if (seconds == static_cast<std::time_t>(-1)) {
      reason = reason_of(errno);
      return false;
    }
    std::tm local;
    if (!localtime_r(&seconds, &local)) {
      reason = "the time cannot be broken into date and time";
      return false;
    }
    now.year = local.tm_year + 1900;
    now.month = local.tm_mon + 1;
    now.day = local.tm_mday;
    now.hour = local.tm_hour;
    now.minute = local.tm_min;
    now.second = local.tm_sec;
    now.weekday = local.tm_wday;
    return true;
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
    const ssize_t n = sys::readlink("/proc/self/exe", buffer, sizeof buffer);
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : argument_zero;
  }

  FileRead read_file(const std::string& path, std::size_t limit) override {
    FileRead result;
    const int fd = sys::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      result.status = errno == ENOENT ? FileRead::Status::missing : FileRead::Status::failed;
      result.reason = reason_of(errno);
      return result;
    }
    char buffer[4096];
    while (result.content.size() < limit) {
      const ssize_t n =
          sys::read(fd, buffer, std::min(sizeof buffer, limit - result.content.size()));
      if (n == 0) break;
      if (n < 0) {
        if (errno == EINTR) continue;
        result.reason = reason_of(errno);
        sys::close(fd);
        return result;
      }
      result.content.append(buffer, static_cast<std::size_t>(n));
    }
    sys::close(fd);
    result.status = FileRead::Status::ok;
    return result;
  }

  // Temporary file, fsync, rename over, fsync the directory: the data file
  // holds the old record or the new one at every instant. The temporary
  // file has a fixed name so that one left by a killed run is reused.
  std::string replace_file(const std::string& path, std::string_view content) override {
    const std::string target = link_target(path);
    const std::string temporary = target + ".tmp";
    const int fd = sys::open(temporary.c_str(),
                             O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return reason_of(errno);
    if (!write_all(fd, content.data(), content.size()) || sys::fsync(fd) != 0) {
      const int error = errno;
      sys::close(fd);
      unlink(temporary.c_str());
      return reason_of(error);
    }
    if (sys::close(fd) != 0 || sys::rename(temporary.c_str(), target.c_str()) != 0) {
      const int error = errno;
      unlink(temporary.c_str());
      return reason_of(error);
    }
    return sync_directory(directory_of(target));
  }

  std::string lock_file(const std::string& path) override {
    unlock_file();
    const std::string directory = directory_of(path);
    const int fd = sys::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return reason_of(errno);
    if (sys::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      const std::string reason = errno == EWOULDBLOCK ? wait_for_lock(fd) : reason_of(errno);
      if (!reason.empty()) {
        sys::close(fd);
        return reason;
      }
    }
    lock_fd_ = fd;
    locked_directory_ = directory;
    return {};
  }

  void unlock_file() override {
    if (lock_fd_ < 0) return;
    sys::close(lock_fd_);
    lock_fd_ = -1;
  }

  int run_command(const std::string& command_line) override {
    char shell_name[] = "sh";
    char option[] = "-c";
    std::string line = command_line;
    char* const argv[] = {shell_name, option, &line[0], nullptr};
    pid_t pid;
    if (posix_spawn(&pid, "/bin/sh", nullptr, nullptr, argv, environ) != 0) return -1;
    int status;
    while (waitpid(pid, &status, 0) < 0) {
      if (errno != EINTR) return -1;
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
  }

  std::string_view line_end() const override { return "\n"; }
  bool names_ignore_case() const override { return false; }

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

  static std::string wait_for_lock(int fd) {
    struct sigaction quiet = {};
    struct sigaction previous;
    quiet.sa_handler = on_alarm;  // no SA_RESTART: the alarm breaks the wait
    sigemptyset(&quiet.sa_mask);
    sigaction(SIGALRM, &quiet, &previous);
    alarm(kLockWaitSeconds);
    const int rc = sys::flock(fd, LOCK_EX);
    const int error = errno;
    alarm(0);
    sigaction(SIGALRM, &previous, nullptr);
    if (rc == 0) return {};
    if (error == EINTR) {
      return "another run kept it locked for " + std::to_string(kLockWaitSeconds) + " seconds";
    }
    return reason_of(error);
  }

  std::string sync_directory(const std::string& directory) {
    int fd = lock_fd_;
    if (fd < 0 || directory != locked_directory_) {
      fd = sys::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (fd < 0) return reason_of(errno);
    }
    // Some file systems cannot sync a directory; the rename stands all the same.
    const int error = sys::fsync(fd) == 0 || errno == EINVAL ? 0 : errno;
    if (fd != lock_fd_) sys::close(fd);
    return error == 0 ? std::string() : reason_of(error);
  }

  char output_[8192];
  std::size_t used_ = 0;
  int lock_fd_ = -1;
  std::string locked_directory_;
};

}  // namespace

// Not make_unique: that would zero the output buffer, a cost at every boot.
std::unique_ptr<Platform> make_system_platform() {
  return std::unique_ptr<Platform>(new LinuxPlatform);
}

std::vector<std::string> system_arguments(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

}  // namespace weekrun
