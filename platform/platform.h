#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/console.h"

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

struct FileRead {
  enum class Status { ok, missing, failed };
  Status status = Status::failed;
  std::string content;  // at most the asked-for number of bytes
  std::string reason;   // the system's reason when failed
};

// Everything the program needs from the operating system. One
// implementation per system, and a fake for the tests.
class Platform : public Console {
 public:
  // Output is buffered; flush before handing over to another program.
  virtual void flush() = 0;

  // Empty reason on success.
  virtual bool read_clock(LocalTime& now, std::string& reason) = 0;

  // The full path of this program's executable, given the element 0 of the
  // argument vector it was started with.
  virtual std::string own_path(const std::string& argument_zero) = 0;

  // Reads no more than `limit` bytes from the start of the file.
  virtual FileRead read_file(const std::string& path, std::size_t limit) = 0;

  // Replaces the file's whole content so that a reader, a crash or a power
  // cut sees the old content or the new, never a mix. Empty on success,
  // otherwise the system's reason.
  virtual std::string replace_file(const std::string& path,
                                   std::string_view content) = 0;

  // Keeps other runs off this file until unlock_file; waits a few seconds at
  // most. Empty on success, otherwise the reason.
  virtual std::string lock_file(const std::string& path) = 0;
  virtual void unlock_file() = 0;

  // Runs one command line through the command processor and waits for it.
  // Its exit status, or -1 when the processor cannot be started.
  virtual int run_command(const std::string& command_line) = 0;

  // The line end of this system's text files.
  virtual std::string_view line_end() const = 0;

  // Whether file names and commands ignore case here, so that the command
  // line may be lower-cased without changing what it runs.
  virtual bool names_ignore_case() const = 0;
};

}  // namespace weekrun
