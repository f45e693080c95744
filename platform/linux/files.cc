// The platform on Linux: files, locks and access lists.
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <sys/vfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "common/path_parts.h"
#include "platform/linux/file_descriptor.h"
#include "platform/linux/posix_acl.h"

#include "platform/linux/linux_platform.h"

namespace weekrun {

namespace {

// A volume without modes of its own (FAT through FUSE) refuses chmod: the
// file has what the mount gives, which the core then judges.
bool keeps_no_modes(int error) { return error == ENOSYS || error == EOPNOTSUPP; }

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
  info.names = st.st_nlink;
  if (S_ISREG(st.st_mode)) info.kind = FileInfo::Kind::regular;
  return info;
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

}  // namespace

FileId id_of(const struct stat& st) {
  return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino), true};
}

FileId id_following(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? id_of(st) : FileId{};
}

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

Status LinuxPlatform::inspect(const std::string& path, FileInfo* seen) {
  *seen = FileInfo{};
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) {
    return errno == ENOENT ? Status::ok() : failure(errno);
  }
  FileInfo& info = *seen;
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

Status LinuxPlatform::read_file(const std::string& path, std::size_t limit, std::string* content) {
  content->clear();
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
  content->resize(limit);
  std::size_t got = 0;
  for (int interrupted = 0; got < limit;) {
    const ssize_t n = read(file.get(), &(*content)[got], limit - got);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR && ++interrupted < kMostInterruptions) continue;
      return failure(errno);
    }
    interrupted = 0;
    got += static_cast<std::size_t>(n);
  }
  content->resize(got);
  return Status::ok();
}

Status LinuxPlatform::create_file(const std::string& path, const FileMode& mode,
                                  std::unique_ptr<WritableFile>* file) {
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
  *file = std::make_unique<LinuxWritableFile>(std::move(created));
  return Status::ok();
}

Status LinuxPlatform::list_directory(const std::string& directory,
                                     std::vector<std::string>* names) {
  names->clear();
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
    if (name != "." && name != "..") names->emplace_back(name);
  }
  return errno == 0 ? Status::ok() : failure(errno);
}

Status LinuxPlatform::remove_file(const std::string& path) {
  return unlink(path.c_str()) == 0 ? Status::ok() : failure_or_missing(errno);
}

Status LinuxPlatform::rename_file(const std::string& from, const std::string& to) {
  return rename(from.c_str(), to.c_str()) == 0 ? Status::ok() : failure(errno);
}

Status LinuxPlatform::sync_directory(const std::string& directory) {
  const FileDescriptor handle(open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!handle.valid()) return failure(errno);
  // Some file systems cannot sync a directory; the rename stands all the same.
  if (fsync(handle.get()) != 0 && errno != EINVAL) return failure(errno);
  return Status::ok();
}

Status LinuxPlatform::physical_directory(const std::string& directory, std::string* physical) {
  char buffer[PATH_MAX];
  if (!realpath(directory.c_str(), buffer)) return failure_or_missing(errno);
  *physical = buffer;
  return Status::ok();
}

// FAT and exFAT keep no modes: a change is refused or forgotten. FUSE and
// network volumes keep what their server keeps: only a try tells.
Status LinuxPlatform::modes_kept(const std::string& path) {
  struct statfs volume;
  if (statfs(path.c_str(), &volume) != 0) return Status::ok();  // the change will tell
  switch (static_cast<unsigned long>(volume.f_type)) {
    case 0x4d44:      // MSDOS_SUPER_MAGIC
    case 0x2011bab0:  // EXFAT_SUPER_MAGIC
      return Status::failed("the volume keeps no modes");
    case 0x65735546:  // FUSE_SUPER_MAGIC
    case 0xff534d42:  // CIFS_SUPER_MAGIC
    case 0xfe534d42:  // SMB2_SUPER_MAGIC
    case 0x517b:      // SMB_SUPER_MAGIC
    case 0x01021997:  // V9FS_MAGIC
      return Status::untold();
    default:
      return Status::ok();
  }
}

Status LinuxPlatform::may_access(const std::string& path, Access access) {
  if (access == Access::read) return kernel_allows(path, R_OK);
  struct stat entry;
  const bool there = lstat(path.c_str(), &entry) == 0;
  if (!there && errno != ENOENT) return failure(errno);
  if (access == Access::change_permissions) {
    if (!there) return failure_or_missing(ENOENT);
    if (geteuid() != 0 && entry.st_uid != geteuid()) return failure(EPERM);
    if (flags_of(path, entry) & (FS_IMMUTABLE_FL | FS_APPEND_FL)) return failure(EPERM);
    if (Status kept = modes_kept(path); !kept.is_ok()) return kept;
    return room_in(path, /*for_new_entry=*/false);
  }
  const std::string directory = directory_of(path, "/");
  // The kernel's answer tells an immutable directory too.
  if (Status allowed = kernel_allows(directory, W_OK | X_OK); !allowed.is_ok()) return allowed;
  if (access == Access::create) return room_in(directory, /*for_new_entry=*/true);
  // A removal or a rename onto the name takes the old entry away.
  struct stat parent;
  if (lstat(directory.c_str(), &parent) != 0) return failure(errno);
  if (flags_of(directory, parent) & FS_APPEND_FL) return failure(EPERM);
  if (!there) return Status::ok();
  if (S_ISDIR(entry.st_mode)) return failure(EISDIR);
  if (flags_of(path, entry) & (FS_IMMUTABLE_FL | FS_APPEND_FL)) return failure(EPERM);
  const uid_t self = geteuid();
  if ((parent.st_mode & S_ISVTX) && self != 0 && self != entry.st_uid && self != parent.st_uid) {
    return failure(EPERM);
  }
  return Status::ok();
}

Status LinuxPlatform::open_lock(const std::string& path, std::unique_ptr<LockFile>* lock) {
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
  if (created &&
      ((fchmod(file.get(), 0600) != 0 && !keeps_no_modes(errno)) || fstat(file.get(), &st) != 0)) {
    return failure(errno);
  }
  *lock = std::make_unique<LinuxLockFile>(std::move(file), info_of(st));
  return Status::ok();
}

// /proc/locks: "1: FLOCK  ADVISORY  WRITE 1234 08:01:5678 0 EOF", the
// device's major and minor in hex; a waiter's line has "->" after the
// number.
Status LinuxPlatform::lock_holder(const FileId& file, LockHolder* holder) {
  std::string table;
  if (Status read = read_proc("/proc/locks", &table); !read.is_ok()) return read;
  char wanted[64];
  std::snprintf(wanted, sizeof wanted, "%02x:%02x:%llu", major(file.device), minor(file.device),
                static_cast<unsigned long long>(file.number));
  std::size_t start = 0;
  while (start < table.size()) {
    std::size_t end = table.find('\n', start);
    if (end == std::string::npos) end = table.size();
    const std::string line = table.substr(start, end - start);
    start = end + 1;
    char kind[16], mode[16], access[16], device[64];
    unsigned long long process = 0;
    if (line.find("->") != std::string::npos ||
        std::sscanf(line.c_str(), "%*d: %15s %15s %15s %llu %63s", kind, mode, access, &process,
                    device) != 5 ||
        std::strcmp(kind, "FLOCK") != 0 || std::strcmp(device, wanted) != 0 ||
        process == static_cast<unsigned long long>(getpid())) {
      continue;
    }
    holder->process = static_cast<std::uint32_t>(process);
    std::string name;
    if (read_proc("/proc/" + std::to_string(process) + "/comm", &name).is_ok()) {
      while (!name.empty() && name.back() == '\n') name.pop_back();
      holder->program = name;
    }
    return Status::ok();
  }
  return Status::missing("no process holds it");
}

Status LinuxPlatform::read_proc(const std::string& path, std::string* content) {
  const FileDescriptor source(open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC));
  if (!source.valid()) return failure(errno);
  content->clear();
  char buffer[4096];
  for (ssize_t got; (got = read(source.get(), buffer, sizeof buffer)) != 0;) {
    if (got < 0) {
      if (errno == EINTR) continue;
      return failure(errno);
    }
    content->append(buffer, static_cast<std::size_t>(got));
    if (content->size() > (1u << 22)) break;  // a table that large has said enough
  }
  return Status::ok();
}

Status LinuxPlatform::kernel_allows(const std::string& path, int mode) {
  const int flags = getuid() == geteuid() && getgid() == getegid() ? 0 : AT_EACCESS;
  return faccessat(AT_FDCWD, path.c_str(), mode, flags) == 0 ? Status::ok()
                                                             : failure_or_missing(errno);
}

unsigned LinuxPlatform::flags_of(const std::string& path, const struct stat& st) {
  if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) return 0;
  const FileDescriptor file(
      open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
  int flags = 0;
  return file.valid() && ioctl(file.get(), FS_IOC_GETFLAGS, &flags) == 0
             ? static_cast<unsigned>(flags)
             : 0;
}

Status LinuxPlatform::room_in(const std::string& path, bool for_new_entry) {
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

}  // namespace weekrun
