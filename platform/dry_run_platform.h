#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace weekrun {

// A platform that writes nothing, for a check that takes a boot's own
// steps: every look and read is the system's; every create, write, rename,
// removal, mode change and lock is judged as the system would meet it (its
// may_access) and, where it would work, kept in memory, so that later steps
// see it. Nothing on disk changes and no lock is taken: a lock that another
// process holds now, by the system's table of held locks, is busy as a
// boot would find it, and any other counts as had. Waits for nothing and
// starts nothing.
class DryRunPlatform final : public Platform {
 public:
  // Where locks are `granted`, opening or making one is not judged either:
  // what lies behind a lock this account may not take can still be read.
  enum class Locks { judged, granted };
  explicit DryRunPlatform(Platform& system, Locks locks = Locks::judged)
      : system_(system), locks_(locks) {}

  // The locks a boot's steps made private on a volume where only that try
  // tells whether the change is kept.
  const std::vector<std::string>& untold() const { return untold_; }

  void print(std::string_view text) override { system_.print(text); }
  void flush() override { system_.flush(); }
  Status read_clock(LocalTime* now) override { return system_.read_clock(now); }
  ClockPlace place_on_clock(const LocalTime& t) override { return system_.place_on_clock(t); }
  ProgramFacts program_facts(const std::string& argument_zero) override {
    return system_.program_facts(argument_zero);
  }
  FileId program_id() override { return system_.program_id(); }
  const SystemTraits& traits() const override { return system_.traits(); }
  Status find_program(const std::string& name, std::string* found) override {
    return system_.find_program(name, found);
  }

  Status inspect(const std::string& path, FileInfo* info) override;
  Status read_file(const std::string& path, std::size_t limit, std::string* content) override;
  Status create_file(const std::string& path, const FileMode& mode,
                     std::unique_ptr<WritableFile>* file) override;
  Status list_directory(const std::string& directory, std::vector<std::string>* names) override;
  Status remove_file(const std::string& path) override;
  Status rename_file(const std::string& from, const std::string& to) override;
  Status sync_directory(const std::string&) override { return Status::ok(); }
  Status physical_directory(const std::string& directory, std::string* physical) override {
    return system_.physical_directory(directory, physical);
  }
  Status may_access(const std::string& path, Access access) override {
    return system_.may_access(path, access);
  }
  Status open_lock(const std::string& path, std::unique_ptr<LockFile>* lock) override;
  Status lock_holder(const FileId& file, LockHolder* holder) override {
    return system_.lock_holder(file, holder);
  }
  void pause(std::chrono::milliseconds) override {}
  Status random_number(std::uint64_t* number) override { return system_.random_number(number); }
  Status may_start(const std::string& command_line, std::string* processor) override {
    return system_.may_start(command_line, processor);
  }
  Status start_command(const std::string& command_line, const GiveBack& give_back,
                       std::string* processor, std::unique_ptr<RunningCommand>* command) override;

 private:
  // A file as the steps so far left it: gone, or made with this content.
  struct Change {
    std::string path;  // as named
    bool exists = false;
    std::string content;
    FileInfo info;
  };
  class DryFile;
  class DryLock;
  std::vector<std::string> untold_;

  std::string key(const std::string& path) const;
  const Change* change_at(const std::string& path) const;
  void set(const std::string& path, Change change);
  Change made(std::uint32_t permissions);

  Platform& system_;
  Locks locks_;
  std::map<std::string, Change> changes_;
  std::uint64_t made_so_far_ = 0;
};

}  // namespace weekrun
