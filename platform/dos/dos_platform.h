// The platform on DOS, one job to a file: files.cc (files, and the lock
// there is no need of), clock.cc (the clock and waits), identity.cc (the
// running program and its command line), process.cc (the output and the
// start of the command). For those files alone.
//
// DOS, where the program was born: one program at a time, no links and no
// owners, 8.3 names, CR LF text files, and COMSPEC /C for the command
// processor.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "dos/dos_calls.h"
#include "platform/platform.h"

namespace weekrun {

constexpr std::uint16_t kDirectory = 0x10;

// The reason of a call that failed: missing for DOS's file and path not found.
Status failure(const dos::Registers& r);
// INT 21h function `ax` on a name, with BX and CX.
dos::Registers call(std::uint16_t ax, const char* name, std::uint16_t bx = 0, std::uint16_t cx = 0);
// The value of an environment variable, from the environment's own segment.
std::string environment_variable(const char* name);

class DosPlatform final : public Platform {
 public:
  DosPlatform();
  ~DosPlatform() override { flush(); }
  void print(std::string_view text) override { output_.append(text); }
  void flush() override;
  // The date, the time, and the date again: a run at midnight must not mix
  // one day's date with the next day's time.
  Status read_clock(LocalTime* now) override;
  // No check runs on DOS, which neither asks this nor find_program.
  ClockPlace place_on_clock(const LocalTime&) override { return {}; }
  Status find_program(const std::string&, std::string* found) override;
  // DOS's element 0 is the full path that DOS 3 and later leave after the
  // environment: its record.
  ProgramFacts program_facts(const std::string& argument_zero) override;
  FileId program_id() override { return {}; }
  // No owners, no links.
  const SystemTraits& traits() const override { return traits_; }
  Status inspect(const std::string& path, FileInfo* info) override;
  Status read_file(const std::string& path, std::size_t limit, std::string* content) override;
  // Create new file (DOS 3.0 and later): fails where the name exists.
  Status create_file(const std::string& path, const FileMode& mode,
                     std::unique_ptr<WritableFile>* file) override;
  // 8.3 names have no spare temporary files to look for.
  Status list_directory(const std::string&, std::vector<std::string>* names) override;
  Status remove_file(const std::string& path) override;
  // DOS cannot rename onto an existing file: the old one goes first. A read-
  // only data file cannot go, and so cannot be written.
  Status rename_file(const std::string& from, const std::string& to) override;
  Status sync_directory(const std::string&) override { return Status::ok(); }
  // No links: a directory is where it is named.
  Status physical_directory(const std::string& directory, std::string* physical) override;
  // DOS cannot tell beforehand; a read-only disk shows at the write.
  Status may_access(const std::string&, Access) override { return Status::ok(); }
  // One program runs at a time: there is nobody to keep out.
  Status open_lock(const std::string&, std::unique_ptr<LockFile>* lock) override;
  // DOS has no locks.
  Status lock_holder(const FileId&, LockHolder*) override { return Status::failed({}); }
  void pause(std::chrono::milliseconds) override {}
  // One user, and 8.3 names: the temporary file keeps its fixed name.
  Status random_number(std::uint64_t*) override { return Status::failed({}); }
  // COMSPEC /C and the line, which the command tail limits to 126 characters;
  // where COMSPEC is unset or names no .COM or .EXE that is there,
  // COMMAND.COM along PATH. The EXEC is left to the resident part, which
  // keeps the rest of the program's memory from the command, and so never
  // comes back.
  // DOS has no --check to ask it.
  Status may_start(const std::string&, std::string*) override { return Status::ok(); }
  Status start_command(const std::string& command_line, const GiveBack& give_back,
                       std::string* processor, std::unique_ptr<RunningCommand>*) override;

 private:
  SystemTraits traits_;
  std::string output_;
};

}  // namespace weekrun
