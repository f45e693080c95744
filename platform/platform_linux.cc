// The platform on Linux.
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/auxv.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iterator>
#include <memory>
#include <vector>

#include "platform/file_descriptor.h"
#include "platform/posix_acl.h"
#include "platform/system_platform.h"

namespace weekrun {
namespace {

constexpr char kShell[] = "/bin/sh";
// What this program ignores for itself, so that a full disk, a size limit
// or a reader that went away is a reason to report, not the end of the run.
// The command gets them back as they were inherited.
constexpr int kOwnSignals[] = {SIGPIPE, SIGXFSZ};

std::string reason_of(int error) { return std::strerror(error); }
Status failure(int error) { return Status::failed(reason_of(error)); }

// A volume without modes of its own (FAT through FUSE) refuses chmod: the
// file has what the mount gives, which the core then judges.
bool keeps_no_modes(int error) { return error == ENOSYS || error == EOPNOTSUPP; }
Status failure_or_missing(int error) {
  return error == ENOENT ? Status::missing(reason_of(error)) : failure(error);
}

// Ignores `signal` from now on; gives what it was before in `before`.
bool ignore(int signal, struct sigaction* before) {
  struct sigaction action = {};
  action.sa_handler = SIG_IGN;
  return sigemptyset(&action.sa_mask) == 0 && sigaction(signal, &action, before) == 0;
}

std::string current_directory() {
  char buffer[PATH_MAX];
  return getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string();
}

std::string join(const std::string& directory, const std::string& name) {
  return directory.empty() || directory.back() == '/' ? directory + name : directory + '/' + name;
}

// A relative name made absolute from the current directory, without the
// "." and empty names that say nothing: "./job" is "/dir/job".
std::string from_current_directory(const std::string& name, const std::string& cwd) {
  std::string path = cwd;
  std::size_t start = 0;
  while (start <= name.size()) {
    std::size_t end = name.find('/', start);
    if (end == std::string::npos) end = name.size();
    const std::string part = name.substr(start, end - start);
    if (!part.empty() && part != ".") path = join(path, part);
    start = end + 1;
  }
  return path;
}

bool is_executable_file(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

FileId id_of(const struct stat& st) {
  return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino), true};
}

// What a stat shows, the kind and a link's target aside.
FileInfo info_of(const struct stat& st) {
  FileInfo info;
  info.owner = st.st_uid;
  info.permissions = st.st_mode & 07777;
  // A link's own mode means nothing: only its directory lets it be changed.
  const bool link = S_ISLNK(st.st_mode);
  info.writable_by_others = !link && (st.st_mode & (S_IWGRP | S_IWOTH)) != 0;
  info.openable_by_others = !link && (st.st_mode & 077) != 0;
  info.sticky = (st.st_mode & S_ISVTX) != 0;
  info.id = id_of(st);
  if (S_ISREG(st.st_mode)) info.kind = FileInfo::Kind::regular;
  return info;
}

FileId id_following(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? id_of(st) : FileId{};
}

// A call interrupted this often in a row is failing, not being interrupted
// (a file system that answers EINTR to everything): the lock is held, and a
// boot must not spin on it.
constexpr int kMostInterruptions = 100;

bool write_all(int fd, const char* data, std::size_t size) {
  int interrupted = 0;
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR && ++interrupted < kMostInterruptions) continue;
      return false;
    }
    interrupted = 0;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

class LinuxWritableFile final : public WritableFile {
 public:
  explicit LinuxWritableFile(FileDescriptor file) : file_(std::move(file)) {}
  Status write(std::string_view data) override {
    return write_all(file_.get(), data.data(), data.size()) ? Status::ok() : failure(errno);
  }
  Status sync() override { return fsync(file_.get()) == 0 ? Status::ok() : failure(errno); }
  Status close() override { return file_.close() ? Status::ok() : failure(errno); }

 private:
  FileDescriptor file_;
};

class LinuxLockFile final : public LockFile {
 public:
  LinuxLockFile(FileDescriptor file, FileInfo info) : file_(std::move(file)), info_(info) {}
  Status try_lock() override {
    if (flock(file_.get(), LOCK_EX | LOCK_NB) == 0) return Status::ok();
    return errno == EWOULDBLOCK ? Status::busy() : failure(errno);
  }
  // Only its owner (or root) may; a volume that keeps no modes shows what
  // it still gives others, for the core to judge.
  Status make_private() override {
    struct stat st;
    if ((fchmod(file_.get(), 0600) != 0 && !keeps_no_modes(errno)) ||
        fstat(file_.get(), &st) != 0) {
      return failure(errno);
    }
    info_ = info_of(st);
    return Status::ok();
  }
  const FileInfo& info() const override { return info_; }

 private:
  FileDescriptor file_;  // closing it gives the lock up
  FileInfo info_;
};

class LinuxPlatform final : public Platform {
 public:
  LinuxPlatform() {
    traits_.name_limit = NAME_MAX;
    traits_.user = geteuid();
    umask_ = umask(0);
    umask(umask_);
    // A boot script may close standard output or give a pipe whose reader
    // goes away: that must neither kill this program nor let a file it opens
    // take the number of standard output.
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
      if (fcntl(fd, F_GETFD) < 0 && errno == EBADF) open("/dev/null", O_RDWR);
    }
    // A failure here is kept, and the command is then never started: it
    // would not get the signal state it inherited.
    for (std::size_t i = 0; i < std::size(kOwnSignals); ++i) {
      if (!ignore(kOwnSignals[i], &inherited_[i])) signal_state_error_ = errno;
    }
  }

  ~LinuxPlatform() override { flush(); }

  void print(std::string_view text) override { output_.append(text); }

  // One write for all that was printed; what standard output refuses is lost.
  void flush() override {
    if (!write_all(STDOUT_FILENO, output_.data(), output_.size())) {
      // Nothing to do: there is nowhere else to say it.
    }
    output_.clear();
  }

  Status read_clock(LocalTime& now) override {
    // time()'s failure value is also 1969-12-31 23:59:59, a clock like any.
    struct timespec clock;
    if (clock_gettime(CLOCK_REALTIME, &clock) != 0) return failure(errno);
    const std::time_t seconds = clock.tv_sec;
    std::tm local;
    if (!localtime_r(&seconds, &local)) {
      return failure(errno != 0 ? errno : EOVERFLOW);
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

  // mktime moves a minute that the clock skips to one that exists.
  ClockPlace place_on_clock(const LocalTime& t) override {
    std::tm asked = {};
    asked.tm_year = t.year - 1900;
    asked.tm_mon = t.month - 1;
    asked.tm_mday = t.day;
    asked.tm_hour = t.hour;
    asked.tm_min = t.minute;
    asked.tm_isdst = -1;
    const std::time_t seconds = std::mktime(&asked);
    std::tm local;
    ClockPlace place;
    if (seconds == static_cast<std::time_t>(-1) || !localtime_r(&seconds, &local)) return place;
    place.exists = local.tm_year == t.year - 1900 && local.tm_mon == t.month - 1 &&
                   local.tm_mday == t.day && local.tm_hour == t.hour && local.tm_min == t.minute;
    place.zone = local.tm_zone ? local.tm_zone : "";
    place.utc_offset = static_cast<int>(local.tm_gmtoff / 60);
    return place;
  }

  // As sh finds it: a name with a slash as it is, a bare one along PATH.
  Status find_program(const std::string& name, std::string& found) override {
    found = name.find('/') != std::string::npos ? name : search_path(name);
    if (!found.empty() && is_executable_file(found)) return Status::ok();
    found.clear();
    return Status::missing(reason_of(ENOENT));
  }

  // The path the program was started by, made absolute but with links kept:
  // a link under another name is another copy with a data file of its own.
  // Element 0 is whatever the starter chose, so it counts only where it
  // reaches the running program. Empty where the running program cannot be
  // told.
  ProgramFacts program_facts(const std::string& argument_zero) override {
    ProgramFacts facts;
    facts.typed = absolute_program_name(argument_zero);
    if (!facts.typed.empty()) facts.typed_id = id_following(facts.typed);
    facts.recorded = identity().name;
    facts.running = program_id();
    return facts;
  }

  // The running program's file; where that was replaced, the file now at
  // its name, which is the one a data file must never reach.
  FileId program_id() override {
    const Identity& self = identity();
    return self.replaced ? id_following(self.name) : self.id;
  }

  const SystemTraits& traits() const override { return traits_; }

  Status inspect(const std::string& path, FileInfo& info) override {
    info = FileInfo{};
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) {
      return errno == ENOENT ? Status::ok() : failure(errno);
    }
    info = info_of(st);
    // An access list may give write to others that the mode does not show,
    // or take it from the group that the mode's bits (its mask) do show.
    if (!S_ISLNK(st.st_mode)) {
      unsigned char acl[512];
      const ssize_t n = lgetxattr(path.c_str(), "system.posix_acl_access", acl, sizeof acl);
      if (n > 0) {
        const std::optional<bool> others =
            acl_lets_others_write(acl, static_cast<std::size_t>(n), geteuid());
        info.writable_by_others = others.value_or(true);
      } else if (n < 0 && errno == ERANGE) {
        info.writable_by_others = true;  // more entries than any list of ours
      }
    }
    if (S_ISREG(st.st_mode)) {
      info.kind = FileInfo::Kind::regular;
    } else if (S_ISDIR(st.st_mode)) {
      info.kind = FileInfo::Kind::directory;
    } else if (S_ISLNK(st.st_mode)) {
      info.kind = FileInfo::Kind::link;
      char buffer[PATH_MAX];
      const ssize_t n = readlink(path.c_str(), buffer, sizeof buffer);
      if (n < 0) return failure(errno);
      if (n == static_cast<ssize_t>(sizeof buffer)) return failure(ENAMETOOLONG);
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
    if (lstat(path.c_str(), &st) != 0) return failure_or_missing(errno);
    if (!S_ISREG(st.st_mode)) return Status::not_regular();
    // Read without moving its access time where the system lets this
    // account (its owner, root): a check must touch nothing.
    constexpr int kReading = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    FileDescriptor file(open(path.c_str(), kReading | O_NOATIME));
    if (!file.valid() && errno == EPERM) file.reset(open(path.c_str(), kReading));
    if (!file.valid()) return failure_or_missing(errno);
    // It may have been swapped between the look and the open.
    if (fstat(file.get(), &st) != 0) return failure(errno);
    if (!S_ISREG(st.st_mode)) return Status::not_regular();
    content.resize(limit);
    std::size_t got = 0;
    for (int interrupted = 0; got < limit;) {
      const ssize_t n = read(file.get(), &content[got], limit - got);
      if (n == 0) break;
      if (n < 0) {
        if (errno == EINTR && ++interrupted < kMostInterruptions) continue;
        return failure(errno);
      }
      interrupted = 0;
      got += static_cast<std::size_t>(n);
    }
    content.resize(got);
    return Status::ok();
  }

  Status create_file(const std::string& path, const FileMode& mode,
                     std::unique_ptr<WritableFile>& file) override {
    const std::optional<std::uint32_t>& permissions = mode.permissions;
    FileDescriptor created(
        open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0600));
    if (!created.valid()) return failure(errno);
    // The umask must not take away what the replaced file had, nor the
    // owner's own read and write from a new one.
    const mode_t wanted = permissions ? *permissions & 0777 : (0644 & ~umask_) | 0600;
    if (fchmod(created.get(), wanted) != 0 && !keeps_no_modes(errno)) {
      const int error = errno;
      unlink(path.c_str());
      return failure(error);
    }
    file = std::make_unique<LinuxWritableFile>(std::move(created));
    return Status::ok();
  }

  Status list_directory(const std::string& directory, std::vector<std::string>& names) override {
    names.clear();
    const int fd =
        open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return failure_or_missing(errno);
    const std::unique_ptr<DIR, int (*)(DIR*)> listing(fdopendir(fd), closedir);
    if (!listing) {
      const int error = errno;
      close(fd);
      return failure(error);
    }
    for (;;) {
      errno = 0;
      const dirent* entry = readdir(listing.get());
      if (!entry) break;
      const std::string_view name = entry->d_name;
      if (name != "." && name != "..") names.emplace_back(name);
    }
    return errno == 0 ? Status::ok() : failure(errno);
  }

  Status remove_file(const std::string& path) override {
    return unlink(path.c_str()) == 0 ? Status::ok() : failure_or_missing(errno);
  }

  Status rename_file(const std::string& from, const std::string& to) override {
    return rename(from.c_str(), to.c_str()) == 0 ? Status::ok() : failure(errno);
  }

  Status sync_directory(const std::string& directory) override {
    const FileDescriptor handle(open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!handle.valid()) return failure(errno);
    // Some file systems cannot sync a directory; the rename stands all the same.
    if (fsync(handle.get()) != 0 && errno != EINVAL) return failure(errno);
    return Status::ok();
  }

  Status physical_directory(const std::string& directory, std::string& physical) override {
    char buffer[PATH_MAX];
    if (!realpath(directory.c_str(), buffer)) return failure_or_missing(errno);
    physical = buffer;
    return Status::ok();
  }

  // The kernel's own judgement, with the account's effective rights, and
  // what it adds: immutable and append-only flags, the sticky bit, a
  // read-only mount, a volume with no block or no inode left.
  Status may_access(const std::string& path, Access access) override {
    if (access == Access::read) return kernel_allows(path, R_OK);
    struct stat entry;
    const bool there = lstat(path.c_str(), &entry) == 0;
    if (!there && errno != ENOENT) return failure(errno);
    if (access == Access::change_permissions) {
      if (!there) return failure_or_missing(ENOENT);
      if (geteuid() != 0 && entry.st_uid != geteuid()) return failure(EPERM);
      if (flags_of(path, entry) & (FS_IMMUTABLE_FL | FS_APPEND_FL)) return failure(EPERM);
      return room_in(path, /*for_new_entry=*/false);
    }
    const std::string directory = directory_of_name(path);
    if (Status allowed = kernel_allows(directory, W_OK | X_OK); !allowed.is_ok()) return allowed;
    struct stat parent;
    if (lstat(directory.c_str(), &parent) != 0) return failure(errno);
    const unsigned parent_flags = flags_of(directory, parent);
    if (parent_flags & FS_IMMUTABLE_FL) return failure(EPERM);
    if (access == Access::create) return room_in(directory, /*for_new_entry=*/true);
    // A removal or a rename onto the name takes the old entry away.
    if (parent_flags & FS_APPEND_FL) return failure(EPERM);
    if (!there) return Status::ok();
    if (S_ISDIR(entry.st_mode)) return failure(EISDIR);
    if (flags_of(path, entry) & (FS_IMMUTABLE_FL | FS_APPEND_FL)) return failure(EPERM);
    const uid_t self = geteuid();
    if ((parent.st_mode & S_ISVTX) && self != 0 && self != entry.st_uid && self != parent.st_uid) {
      return failure(EPERM);
    }
    return Status::ok();
  }

  Status open_lock(const std::string& path, std::unique_ptr<LockFile>& lock) override {
    constexpr int kFlags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    // An existing lock opens where the directory cannot be written (a
    // read-only /usr whose set-up made it); a missing one is made.
    FileDescriptor file(open(path.c_str(), kFlags));
    bool created = false;
    if (!file.valid() && errno == ENOENT) {
      file.reset(open(path.c_str(), kFlags | O_CREAT | O_EXCL, 0600));
      created = file.valid();
    }
    if (!file.valid() && errno == EEXIST) file.reset(open(path.c_str(), kFlags));
    if (!file.valid()) {
      return errno == ELOOP || errno == EISDIR ? Status::not_regular() : failure(errno);
    }
    struct stat st;
    if (fstat(file.get(), &st) != 0) return failure(errno);
    if (!S_ISREG(st.st_mode)) return Status::not_regular();
    // Under any umask the owner can open it again at the next run.
    if (created && ((fchmod(file.get(), 0600) != 0 && !keeps_no_modes(errno)) ||
                    fstat(file.get(), &st) != 0)) {
      return failure(errno);
    }
    lock = std::make_unique<LinuxLockFile>(std::move(file), info_of(st));
    return Status::ok();
  }

  // Never waits: at boot the kernel's pool may not be ready yet, and then
  // /dev/urandom serves.
  bool random_number(std::uint64_t& number) override {
    if (getrandom(&number, sizeof number, GRND_NONBLOCK) == static_cast<ssize_t>(sizeof number)) {
      return true;
    }
    const FileDescriptor source(open("/dev/urandom", O_RDONLY | O_NOCTTY | O_CLOEXEC));
    return source.valid() &&
           read(source.get(), &number, sizeof number) == static_cast<ssize_t>(sizeof number);
  }

  void pause(std::chrono::milliseconds how_long) override {
    timespec left{static_cast<time_t>(how_long.count() / 1000),
                  static_cast<long>(how_long.count() % 1000 * 1000000)};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
  }

  // The shell takes this process over: the command has the pid, the group,
  // the terminal and the signal state the script gave this program, and its
  // end is this process's end. A start that fails comes back with this
  // program's own signal state again; the caller gives the day back itself.
  Status start_command(const std::string& command_line, const GiveBack&, std::string& processor,
                       std::unique_ptr<RunningCommand>&) override {
    processor = kShell;
    if (signal_state_error_ != 0) return failure(signal_state_error_);
    char shell_name[] = "sh";
    char option[] = "-c";
    std::string line = command_line;
    char* const argv[] = {shell_name, option, &line[0], nullptr};
    int error = 0;
    std::size_t restored = 0;
    while (restored < std::size(kOwnSignals) && error == 0) {
      if (sigaction(kOwnSignals[restored], &inherited_[restored], nullptr) == 0) {
        ++restored;
      } else {
        error = errno;
      }
    }
    if (error == 0) {
      execv(kShell, argv);
      error = errno;
    }
    // Ignoring what was ignored a moment ago cannot fail.
    for (std::size_t i = 0; i < restored; ++i) {
      (void)ignore(kOwnSignals[i], nullptr);
    }
    return failure(error);
  }

 private:
  static Status kernel_allows(const std::string& path, int mode) {
    const int flags = getuid() == geteuid() && getgid() == getegid() ? 0 : AT_EACCESS;
    return faccessat(AT_FDCWD, path.c_str(), mode, flags) == 0 ? Status::ok()
                                                               : failure_or_missing(errno);
  }

  static std::string directory_of_name(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
  }

  // The inode flags (chattr's) of a regular file or a directory; 0 where
  // the file system keeps none. Nothing else is opened: a device could act.
  static unsigned flags_of(const std::string& path, const struct stat& st) {
    if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) return 0;
    const FileDescriptor file(
        open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
    int flags = 0;
    return file.valid() && ioctl(file.get(), FS_IOC_GETFLAGS, &flags) == 0
               ? static_cast<unsigned>(flags)
               : 0;
  }

  // A read-only mount refuses every change; a new entry also needs a block
  // and an inode (root may use the reserved ones).
  static Status room_in(const std::string& path, bool for_new_entry) {
    struct statvfs volume;
    if (statvfs(path.c_str(), &volume) != 0) return Status::ok();  // the change will tell
    if (volume.f_flag & ST_RDONLY) return failure(EROFS);
    if (!for_new_entry) return Status::ok();
    const bool root = geteuid() == 0;
    const auto blocks = root ? volume.f_bfree : volume.f_bavail;
    const auto inodes = root ? volume.f_ffree : volume.f_favail;
    // A file system that counts no inodes (f_files 0) makes them as it goes.
    if (blocks == 0 || (volume.f_files != 0 && inodes == 0)) return failure(ENOSPC);
    return Status::ok();
  }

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

  // Which file is running, by device and inode, and a name that reaches it.
  struct Identity {
    FileId id;
    std::string name;       // absolute; empty where none is known
    bool replaced = false;  // the running file was replaced on disk since it started
    bool established = false;
  };

  // The kernel's record (/proc/self/exe) where /proc is there; otherwise the
  // name the kernel executed (AT_EXECFN), made absolute and checked by stat.
  const Identity& identity() {
    if (identity_.established) return identity_;
    identity_.established = true;
    struct stat st;
    if (stat("/proc/self/exe", &st) == 0) {
      identity_.id = id_of(st);
      char buffer[PATH_MAX];
      const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
      if (n <= 0) return identity_;
      std::string recorded(buffer, static_cast<std::size_t>(n));
      constexpr std::string_view kDeleted = " (deleted)";
      // A name that is not the running file's any more was replaced or removed.
      if (id_following(recorded) == identity_.id) {
        identity_.name = recorded;
        return identity_;
      }
      identity_.replaced = true;
      if (recorded.size() > kDeleted.size() &&
          recorded.compare(recorded.size() - kDeleted.size(), kDeleted.size(), kDeleted) == 0) {
        recorded.resize(recorded.size() - kDeleted.size());
      }
      identity_.name = executed_name();
      if (identity_.name.empty()) identity_.name = recorded;
      return identity_;
    }
    identity_.name = executed_name();
    identity_.id = id_following(identity_.name);
    if (!identity_.id.known) identity_.name.clear();
    return identity_;
  }

  // The file name the kernel was asked to execute, made absolute.
  static std::string executed_name() {
    const char* executed = reinterpret_cast<const char*>(getauxval(AT_EXECFN));
    if (!executed || !*executed) return {};
    if (executed[0] == '/') return executed;
    const std::string cwd = current_directory();
    return cwd.empty() ? std::string() : from_current_directory(executed, cwd);
  }

  // Element 0 as the shell would find it: absolute, from the current
  // directory, or along PATH.
  static std::string absolute_program_name(const std::string& argument_zero) {
    if (argument_zero.empty()) return {};
    if (argument_zero[0] == '/') return argument_zero;
    if (argument_zero.find('/') != std::string::npos) {
      const std::string cwd = current_directory();
      return cwd.empty() ? std::string() : from_current_directory(argument_zero, cwd);
    }
    return search_path(argument_zero);
  }

  SystemTraits traits_;
  // The dispositions of kOwnSignals as inherited, which the command gets.
  struct sigaction inherited_[std::size(kOwnSignals)] = {};
  int signal_state_error_ = 0;  // errno of a signal call at start-up that failed
  mode_t umask_ = 022;
  std::string output_;
  Identity identity_;
};

}  // namespace

std::unique_ptr<Platform> make_system_platform() { return std::make_unique<LinuxPlatform>(); }

Invocation system_invocation(int argc, char** argv) {
  return {std::vector<std::string>(argv, argv + argc), std::nullopt};
}

}  // namespace weekrun
