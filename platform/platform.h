#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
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

// What lies at a name, looked at without following it.
struct FileInfo {
  enum class Kind { missing, regular, link, directory, other };
  Kind kind = Kind::missing;
  std::uint64_t owner = 0;            // of the name itself (a link's own owner)
  std::uint64_t directory_owner = 0;  // of the directory that holds the name
  std::string link_target;            // a link's content, as written
};

// Everything the program needs from the operating system: system work only,
// no waits of its own, no texts for the user. One implementation per
// system, and a fake for the tests.
class Platform : public Console {
 public:
  // Output is buffered; flush before handing over to another program. A
  // standard output that cannot take it loses it, and nothing else happens.
  virtual void flush() = 0;

  virtual Status read_clock(LocalTime& now) = 0;

  // The full path of this program's executable, given the element 0 of the
  // argument vector it was started with.
  virtual std::string own_path(const std::string& argument_zero) = 0;

  // The account this program runs as, numbered as FileInfo's owners are.
  virtual std::uint64_t user() const = 0;

  // Whether two names that differ only in case name the same file.
  virtual bool names_ignore_case() const = 0;

  virtual Status inspect(const std::string& path, FileInfo& info) = 0;

  // Reads no more than `limit` bytes from the start of a regular file. A
  // link is not followed, and the open never waits on a device or FIFO.
  virtual Status read_file(const std::string& path, std::size_t limit,
                           std::string& content) = 0;

  // Replaces a regular file's whole content (creating the file when it is
  // missing) so that a reader, a crash or a power cut sees the old content
  // or the new, never a mix. Links are not followed. The file keeps its
  // mode; a new one is writable by its owner alone.
  virtual Status replace_file(const std::string& path, std::string_view content) = 0;

  // Keeps other processes that lock the same directory waiting until
  // unlock_directory; gives up with timed_out after `wait`.
  virtual Status lock_directory(const std::string& directory,
                                std::chrono::milliseconds wait) = 0;
  virtual void unlock_directory() = 0;

  // Starts one command line through the command processor, whose name is
  // given back in `processor` whether it started or not.
  virtual Status start_command(const std::string& command_line, std::string& processor) = 0;
  // Waits for the started command and gives its exit status, whatever its
  // value; 128 + N for a command ended by signal N. Signals that ask this
  // program to end are passed on to the command meanwhile.
  virtual int wait_for_command() = 0;

  // The line end of this system's text files.
  virtual std::string_view line_end() const = 0;
};

}  // namespace weekrun
