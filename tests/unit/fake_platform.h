#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace weekrun::testing {

// An in-memory system: a fixed clock, files in a map, a command processor
// that records what it was asked to run.
class FakePlatform : public Platform {
 public:
  // Monday 3 June 1991 08:15:42.
  LocalTime clock{1991, 6, 3, 8, 15, 42, 1};
  std::string clock_failure;  // non-empty: the clock cannot be read

  std::map<std::string, std::string> files;
  std::map<std::string, std::string> unreadable;    // path to reason
  std::map<std::string, std::string> unwritable;    // path to reason
  std::string lock_failure;
  bool locked = false;
  bool locked_during_read = false;
  bool unlocked_write = false;  // a write made without the lock held
  int writes = 0;

  std::string output;
  std::string flushed;  // what had been flushed when the command ran
  std::vector<std::string> commands;
  bool locked_during_command = false;
  int command_status = 0;
  std::string line_ending = "\n";
  bool ignore_case = false;

  void print(std::string_view text) override { output.append(text); }
  void flush() override { flushed = output; }

  bool read_clock(LocalTime& now, std::string& reason) override {
    if (!clock_failure.empty()) {
      reason = clock_failure;
      return false;
    }
    now = clock;
    return true;
  }

  std::string own_path(const std::string& argument_zero) override { return argument_zero; }

  FileRead read_file(const std::string& path, std::size_t limit) override {
    locked_during_read = locked;
    FileRead read;
    if (auto bad = unreadable.find(path); bad != unreadable.end()) {
      read.reason = bad->second;
      return read;
    }
    auto file = files.find(path);
    if (file == files.end()) {
      read.status = FileRead::Status::missing;
      return read;
    }
    read.status = FileRead::Status::ok;
    read.content = file->second.substr(0, limit);
    return read;
  }

  std::string replace_file(const std::string& path, std::string_view content) override {
    if (auto bad = unwritable.find(path); bad != unwritable.end()) return bad->second;
    files[path] = std::string(content);
    unlocked_write |= !locked;
    ++writes;
    return {};
  }

  std::string lock_file(const std::string&) override {
    if (!lock_failure.empty()) return lock_failure;
    locked = true;
    return {};
  }
  void unlock_file() override { locked = false; }

  int run_command(const std::string& command_line) override {
    commands.push_back(command_line);
    locked_during_command = locked;
    return command_status;
  }

  std::string_view line_end() const override { return line_ending; }
  bool names_ignore_case() const override { return ignore_case; }
};

}  // namespace weekrun::testing
