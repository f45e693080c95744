#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "common/text.h"
#include "platform/platform.h"

namespace weekrun::testing {

// An in-memory system: a fixed clock, files in maps, a command processor
// that records what it was asked to run and understands "exit N".
class FakePlatform : public Platform {
 public:
  struct Link {
    std::string target;
    std::uint64_t owner = 0;
  };

  // Monday 3 June 1991 08:15:42.
  LocalTime clock{1991, 6, 3, 8, 15, 42, 1};
  std::string clock_failure;  // non-empty: the clock cannot be read

  std::map<std::string, std::string> files;  // regular files
  std::map<std::string, Link> links;
  std::map<std::string, FileInfo::Kind> others;  // directories, devices, FIFOs
  std::map<std::string, std::uint64_t> directory_owners;  // 0 when not named
  std::uint64_t user_id = 0;
  std::map<std::string, std::string> unreadable;  // path to reason
  std::map<std::string, std::string> unwritable;  // path to reason
  int writes = 0;
  bool unlocked_write = false;  // a write made without the lock held

  // Locks are shared by the platforms made with `sharing`, as processes
  // share the system's.
  std::shared_ptr<std::set<std::string>> held_locks = std::make_shared<std::set<std::string>>();
  std::string lock_failure;
  bool locked = false;
  bool locked_during_read = false;
  std::chrono::milliseconds waited{0};

  std::string output;
  std::string flushed;  // what had been flushed when the command started
  std::vector<std::string> commands;
  bool locked_during_command = false;  // while waiting for it
  int command_status = 0;
  std::string start_failure;  // non-empty: the processor cannot be started
  std::string line_ending = "\n";
  bool ignore_case = false;
  std::string current_directory = "/home/me";

  static constexpr std::size_t kMostCommandLine = 128 * 1024;

  void print(std::string_view text) override { output.append(text); }
  void flush() override { flushed = output; }

  Status read_clock(LocalTime& now) override {
    if (!clock_failure.empty()) return Status::failed(clock_failure);
    now = clock;
    return Status::ok();
  }

  std::string own_path(const std::string& argument_zero) override {
    if (argument_zero.empty() || argument_zero[0] == '/') return argument_zero;
    return current_directory + '/' + argument_zero;
  }

  std::uint64_t user() const override { return user_id; }
  bool names_ignore_case() const override { return ignore_case; }

  Status inspect(const std::string& path, FileInfo& info) override {
    info = FileInfo{};
    const std::size_t slash = path.rfind('/');
    const std::string directory = slash == std::string::npos ? "." : path.substr(0, slash);
    if (auto owner = directory_owners.find(directory); owner != directory_owners.end()) {
      info.directory_owner = owner->second;
    }
    if (auto link = links.find(path); link != links.end()) {
      info.kind = FileInfo::Kind::link;
      info.owner = link->second.owner;
      info.link_target = link->second.target;
    } else if (auto other = others.find(path); other != others.end()) {
      info.kind = other->second;
    } else if (files.count(path)) {
      info.kind = FileInfo::Kind::regular;
    }
    return Status::ok();
  }

  Status read_file(const std::string& path, std::size_t limit, std::string& content) override {
    locked_during_read = locked;
    if (auto bad = unreadable.find(path); bad != unreadable.end()) {
      return Status::failed(bad->second);
    }
    if (links.count(path) || others.count(path)) return Status::not_regular();
    auto file = files.find(path);
    if (file == files.end()) return Status::missing("No such file or directory");
    content = file->second.substr(0, limit);
    return Status::ok();
  }

  Status replace_file(const std::string& path, std::string_view content) override {
    if (links.count(path) || others.count(path)) return Status::not_regular();
    if (auto bad = unwritable.find(path); bad != unwritable.end()) {
      return Status::failed(bad->second);
    }
    const std::string temporary = path + ".tmp";
    if (others.count(temporary)) return Status::failed("Is a directory").about(temporary);
    files.erase(temporary);
    links.erase(temporary);
    files[path] = std::string(content);
    unlocked_write |= !locked;
    ++writes;
    return Status::ok();
  }

  Status lock_directory(const std::string& directory, std::chrono::milliseconds wait) override {
    if (!lock_failure.empty()) return Status::failed(lock_failure);
    if (held_locks->count(directory)) {
      waited = wait;
      return Status::timed_out();
    }
    held_locks->insert(directory);
    locked_directory_ = directory;
    locked = true;
    return Status::ok();
  }
  void unlock_directory() override {
    if (locked) held_locks->erase(locked_directory_);
    locked = false;
  }

  Status start_command(const std::string& command_line, std::string& processor) override {
    processor = "/bin/sh";
    if (!start_failure.empty()) return Status::failed(start_failure);
    if (command_line.size() > kMostCommandLine) return Status::failed("Argument list too long");
    commands.push_back(command_line);
    return Status::ok();
  }

  int wait_for_command() override {
    locked_during_command = locked;
    const std::string& line = commands.back();
    if (line.rfind("exit ", 0) == 0) return static_cast<int>(decimal_value(line.substr(5)));
    if (line == "kill -TERM $$") return 128 + 15;
    return command_status;
  }

  std::string_view line_end() const override { return line_ending; }

  // Another process on the same system.
  std::unique_ptr<FakePlatform> sharing() const {
    auto other = std::make_unique<FakePlatform>();
    other->held_locks = held_locks;
    return other;
  }

 private:
  std::string locked_directory_;
};

}  // namespace weekrun::testing
