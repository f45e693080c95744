// The platform on Linux, one job to a file: files.cc (files, locks and
// access lists), clock.cc (the clock and waits), identity.cc (the running
// program and the search along PATH), process.cc (the signal state, the
// output and the start of the command). For those files alone.
#pragma once

#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cerrno>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace weekrun {

constexpr char kShell[] = "/bin/sh";
// What this program ignores for itself, so that a full disk, a size limit
// or a reader that went away is a reason to report, not the end of the run.
// The command gets them back as they were inherited.
constexpr int kOwnSignals[] = {SIGPIPE, SIGXFSZ};
// A call interrupted this often in a row is failing, not being interrupted
// (a file system that answers EINTR to everything): the lock is held, and a
// boot must not spin on it.
constexpr int kMostInterruptions = 100;

inline std::string reason_of(int error) { return std::strerror(error); }
inline Status failure(int error) { return Status::failed(reason_of(error)); }
inline Status failure_or_missing(int error) {
  return error == ENOENT ? Status::missing(reason_of(error)) : failure(error);
}

// Which file a stat shows, and the one a name reaches, its links followed.
FileId id_of(const struct stat& st);
FileId id_following(const std::string& path);
// All of it, or false with errno set.
bool write_all(int fd, const char* data, std::size_t size);

class LinuxPlatform final : public Platform {
 public:
  LinuxPlatform();
  ~LinuxPlatform() override;
  void print(std::string_view text) override;
  // One write for all that was printed; what standard output refuses is lost.
  void flush() override;
  Status read_clock(LocalTime* now) override;
  ClockPlace place_on_clock(const LocalTime& t) override;
  // As sh finds it: a name with a slash as it is, a bare one along PATH.
  Status find_program(const std::string& name, std::string* found) override;
  // The path the program was started by, made absolute but with links kept:
  // a link under another name is another copy with a data file of its own.
  // Element 0 is whatever the starter chose, so it counts only where it
  // reaches the running program. Empty where the running program cannot be
  // told.
  ProgramFacts program_facts(const std::string& argument_zero) override;
  // The file now at the running program's name, looked at each time: the
  // running file, or what an upgrade put there since. A data file must
  // never reach it.
  FileId program_id() override;
  const SystemTraits& traits() const override { return traits_; }
  Status inspect(const std::string& path, FileInfo* info) override;
  Status read_file(const std::string& path, std::size_t limit, std::string* content) override;
  Status create_file(const std::string& path, const FileMode& mode,
                     std::unique_ptr<WritableFile>* file) override;
  Status list_directory(const std::string& directory, std::vector<std::string>* names) override;
  Status remove_file(const std::string& path) override;
  Status rename_file(const std::string& from, const std::string& to) override;
  Status sync_directory(const std::string& directory) override;
  Status physical_directory(const std::string& directory, std::string* physical) override;
  // The kernel's own judgement, with the account's effective rights, and
  // what it adds: immutable and append-only flags, the sticky bit, a
  // read-only mount, a volume with no block or no inode left.
  Status may_access(const std::string& path, Access access) override;
  Status open_lock(const std::string& path, std::unique_ptr<LockFile>* lock) override;
  // Never waits: at boot the kernel's pool may not be ready yet, and then
  // /dev/urandom serves.
  Status random_number(std::uint64_t* number) override;
  Status lock_holder(const FileId& file, LockHolder* holder) override;
  void pause(std::chrono::milliseconds how_long) override;
  // The shell takes this process over: the command has the pid, the group,
  // the terminal and the signal state the script gave this program, and its
  // end is this process's end. A start that fails comes back with this
  // program's own signal state again; the caller gives the day back itself.
  Status may_start(const std::string& command_line, std::string* processor) override;
  Status start_command(const std::string& command_line, const GiveBack&, std::string* processor,
                       std::unique_ptr<RunningCommand>*) override;

 private:
  // Which file is running, by device and inode, and a name that reaches it.
  struct Identity {
    FileId id;
    std::string name;  // absolute; empty where none is known
    bool established = false;
  };

  static Status kernel_allows(const std::string& path, int mode);
  static Status read_proc(const std::string& path, std::string* content);
  static Status modes_kept(const std::string& path);
  // The inode flags (chattr's) of a regular file or a directory; 0 where
  // the file system keeps none. Nothing else is opened: a device could act.
  static unsigned flags_of(const std::string& path, const struct stat& st);
  // A read-only mount refuses every change; a new entry also needs a block
  // and an inode (root may use the reserved ones).
  static Status room_in(const std::string& path, bool for_new_entry);
  // As the shell searches: the first directory in PATH with an executable
  // file of that name; an empty entry is the current directory.
  static std::string search_path(const std::string& name);
  // The kernel's record (/proc/self/exe) where /proc is there; otherwise the
  // name the kernel executed (AT_EXECFN), made absolute and checked by stat.
  const Identity& identity();
  // The file name the kernel was asked to execute, made absolute.
  static std::string executed_name();
  // Element 0 as the shell would find it: absolute, from the current
  // directory, or along PATH.
  static std::string absolute_program_name(const std::string& argument_zero);

  SystemTraits traits_;
  // The dispositions of kOwnSignals as inherited, which the command gets.
  struct sigaction inherited_[std::size(kOwnSignals)] = {};
  int signal_state_error_ = 0;  // errno of a signal call at start-up that failed
  mode_t umask_ = 022;
  std::string output_;
  Identity identity_;
};

}  // namespace weekrun
