#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/console.h"
#include "platform/status.h"

namespace weekrun {

// The local date and time as the operating system's clock gives it.
struct LocalTime {
  int year = 0;
  int month = 0;    // 1 to 12
  int day = 0;      // 1 to 31
  int hour = 0;     // 0 to 23
  int minute = 0;   // 0 to 59
  int second = 0;   // 0 to 60
  int weekday = 0;  // 0 is Sunday
};

// Which file a name reaches: two names with the same id are one file.
struct FileId {
  std::uint64_t device = 0;
  std::uint64_t number = 0;
  bool known = false;  // false where the system gives no such number
  bool operator==(const FileId& other) const {
    return known && other.known && device == other.device && number == other.number;
  }
};

// What lies at a name, looked at without following it.
struct FileInfo {
  enum class Kind { missing, regular, link, directory, other };
  Kind kind = Kind::missing;
  std::uint64_t owner = 0;          // of the name itself (a link's own owner)
  std::uint32_t permissions = 0;    // the 0777 bits, where the system has them
  bool writable_by_others = false;  // by its group or by everyone
  bool sticky = false;              // a directory whose entries only their owners may move
  FileId id;
  std::string link_target;  // a link's content, as written
};

// A file being written; closed (and, unless close() was called, its
// content given up to whatever the system keeps) when destroyed.
class WritableFile {
 public:
  virtual ~WritableFile() = default;
  [[nodiscard]] virtual Status write(std::string_view data) = 0;
  // Down to the disk, so that a power cut cannot lose what was written.
  [[nodiscard]] virtual Status sync() = 0;
  [[nodiscard]] virtual Status close() = 0;
};

// An open lock file. Destroying it gives up the lock.
class LockFile {
 public:
  virtual ~LockFile() = default;
  // Takes the lock without waiting: ok, or timed_out while another holds it.
  [[nodiscard]] virtual Status try_lock() = 0;
  virtual std::uint64_t owner() const = 0;
};

// A command that has started. Destroying it does not stop it.
class RunningCommand {
 public:
  virtual ~RunningCommand() = default;
  // Waits for the command to end and gives its exit status, whatever its
  // value; 128 + N for a command ended by signal N; 255 when the system
  // cannot say. Signals that ask this program to end are passed on to the
  // whole command meanwhile.
  virtual int wait() = 0;
};

// Everything the program needs from the operating system: system work only,
// no waits of its own, no texts for the user. One implementation per
// system, and a fake for the tests.
class Platform : public Console {
 public:
  // Output is buffered; flush before handing over to another program. A
  // standard output that cannot take it loses it, and nothing else happens.
  virtual void flush() = 0;

  [[nodiscard]] virtual Status read_clock(LocalTime& now) = 0;

  // The full path of this program's executable, given the element 0 of the
  // argument vector it was started with: that name, made absolute, where it
  // names the running program; the system's record of it otherwise.
  virtual std::string own_path(const std::string& argument_zero) = 0;
  // The file of the running program.
  virtual FileId program_id() = 0;

  // The account this program runs as, numbered as FileInfo's owners are.
  virtual std::uint64_t user() const = 0;
  // Whether two names that differ only in case name the same file.
  virtual bool names_ignore_case() const = 0;
  // The characters that separate directories in a path.
  virtual std::string_view separators() const = 0;
  // The longest name one directory entry may have; 12 means DOS's 8.3 names.
  virtual std::size_t name_limit() const = 0;
  // Whether a replacement must delete the old file before renaming the new
  // one into place (DOS), so that a power cut can leave the new one alone.
  virtual bool replaces_in_two_steps() const = 0;

  [[nodiscard]] virtual Status inspect(const std::string& path, FileInfo& info) = 0;

  // Reads no more than `limit` bytes from the start of a regular file. A
  // link is not followed, and the open never waits on a device or FIFO.
  [[nodiscard]] virtual Status read_file(const std::string& path, std::size_t limit,
                                         std::string& content) = 0;

  // Creates a new file; fails when the name exists, a link included. With
  // `permissions` it gets exactly those, otherwise the system's usual ones
  // for a file its owner alone writes.
  [[nodiscard]] virtual Status create_file(const std::string& path,
                                           std::optional<std::uint32_t> permissions,
                                           std::unique_ptr<WritableFile>& file) = 0;
  // Removes a name (a link itself, never what it points to); missing when
  // there is none.
  [[nodiscard]] virtual Status remove_file(const std::string& path) = 0;
  // Puts `from` in the place of `to` in one step, replacing what was there.
  [[nodiscard]] virtual Status rename_file(const std::string& from, const std::string& to) = 0;
  // Makes the directory's entries last through a power cut.
  [[nodiscard]] virtual Status sync_directory(const std::string& directory) = 0;

  // Opens a lock file, creating it readable and writable by its owner alone;
  // follows no link and never waits. not_regular when it is not a file.
  [[nodiscard]] virtual Status open_lock(const std::string& path,
                                         std::unique_ptr<LockFile>& lock) = 0;
  virtual void pause(std::chrono::milliseconds how_long) = 0;

  // Starts one command line through the command processor, whose name is
  // given back in `processor` whether it started or not.
  [[nodiscard]] virtual Status start_command(const std::string& command_line,
                                             std::string& processor,
                                             std::unique_ptr<RunningCommand>& command) = 0;

  // The line end of this system's text files.
  virtual std::string_view line_end() const = 0;
};

}  // namespace weekrun
