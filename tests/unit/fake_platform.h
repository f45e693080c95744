#pragma once

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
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
    bool writable_by_others = false;  // as an access list on a Windows link may allow
  };
  struct Directory {
    std::uint64_t owner = 0;
    bool writable_by_others = false;
    bool sticky = false;
  };

  // Monday 3 June 1991 08:15:42.
  LocalTime clock{1991, 6, 3, 8, 15, 42, 1};
  std::string clock_failure;  // non-empty: the clock cannot be read

  std::map<std::string, std::string> files;          // regular files
  std::map<std::string, std::uint64_t> file_owners;  // 0 when not named
  std::map<std::string, std::uint32_t> permissions;  // 0644 when not named
  std::map<std::string, std::uint32_t> attributes;   // 0 when not named
  std::set<std::string> others_write;                // files an access list lets others write
  std::map<std::string, std::string> same_file_as;   // hard links: name to the first name
  std::map<std::string, Link> links;
  std::map<std::string, FileInfo::Kind>
      others;  // devices, FIFOs, and directories not in `directories`
  // Any directory above a name is there, root's and writable by nobody else,
  // unless named here.
  std::map<std::string, Directory> directories;
  std::string program_file = "/opt/boot/WEEKRUN.EXE";
  bool program_known = true;  // false: the system cannot say which file runs
  std::uint64_t user_id = 0;
  std::map<std::string, std::string> unreadable;  // path to reason
  std::map<std::string, std::string> unwritable;  // a file that cannot be replaced: path to reason
  // A directory that takes no new entries, nor gives any up (not writable
  // by this account, or on a read-only file system): path to reason.
  std::map<std::string, std::string> unchangeable;
  // A file this account cannot open: path to reason.
  std::map<std::string, std::string> unopenable;
  // A step that fails: "create P", "write P", "sync P", "close P", "rename P"
  // (onto P), "sync-directory D", "remove P", "list D", "chmod P", to the
  // reason.
  std::map<std::string, std::string> failing;
  // Files being written now; where `open_files_stay` (Windows), one of them
  // cannot be removed.
  std::set<std::string> open_files;
  bool open_files_stay = false;
  int writes = 0;               // replacements put in place
  bool unlocked_write = false;  // a write made without the lock held

  // Locks are shared by the platforms made with `sharing`, as processes
  // share the system's. A lock is on a file, not on its name: one held is
  // "NAME#N", N the name's file as `generations` counts them.
  std::shared_ptr<std::set<std::string>> held_locks = std::make_shared<std::set<std::string>>();
  std::map<std::string, unsigned> generations;  // files renamed over a name so far
  std::function<void()> on_pause;               // another process's step meanwhile
  std::function<void()> after_lock;             // another process's step once a lock is had
  // Another process's step right after a name was removed.
  std::function<void(const std::string&)> after_remove;
  // Each lock's mode made private so far, by name.
  std::vector<std::string> made_private;
  std::uint64_t next_random = 0x1234;  // each random number is the one before, plus one
  bool no_random = false;              // the system has no random numbers
  std::string lock_failure;
  int locks_held = 0;
  std::vector<std::string> lock_opens;  // every name a lock was opened at
  bool locked_during_read = false;
  std::chrono::milliseconds waited{0};

  std::string output;
  std::string flushed;  // what had been flushed when the command started
  bool flushed_while_locked = false;
  std::vector<std::string> commands;
  bool locked_during_command = false;  // while waiting for it
  int command_status = 0;
  std::string start_failure;                    // non-empty: the processor cannot be started
  std::size_t longest_tail = kMostCommandLine;  // past it the system takes no command line
  std::string line_ending = "\n";
  bool cmd_processor = false;  // cmd.exe's syntax and search, as on Windows
  bool ignore_case = false;
  std::string separator_characters = "/";
  std::size_t longest_name = 255;
  bool short_names = false;
  bool two_step_replace = false;
  bool keeps_owners = true;  // false: a system whose files have no owners
  bool ids_known = true;     // false: one that tells files apart by no number (DOS)
  // Set: a volume that keeps no modes, every file showing these (FAT's fmask).
  std::optional<std::uint32_t> mount_mode;
  std::string current_directory = "/home/me";

  static constexpr std::size_t kMostCommandLine = 128 * 1024;

  bool locked() const { return locks_held > 0; }

  void print(std::string_view text) override { output.append(text); }
  void flush() override {
    flushed = output;
    flushed_while_locked |= locked();
  }

  Status read_clock(LocalTime* now) override {
    if (!clock_failure.empty()) return Status::failed(clock_failure);
    *now = clock;
    return Status::ok();
  }

  // Element 0 made absolute, and the program's own file where it is known.
  ProgramFacts program_facts(const std::string& argument_zero) override {
    ProgramFacts facts;
    facts.typed = argument_zero.empty() || argument_zero[0] == '/'
                      ? argument_zero
                      : current_directory + '/' + argument_zero;
    if (files.count(facts.typed)) facts.typed_id = id_of(facts.typed);
    if (program_known) facts.recorded = program_file;
    facts.running = program_id();
    return facts;
  }
  FileId program_id() override { return id_of(program_file); }

  // Read from the fields above, which a test may change at any time.
  const SystemTraits& traits() const override {
    traits_.separators = separator_characters;
    traits_.names_ignore_case = ignore_case;
    traits_.name_limit = longest_name;
    traits_.short_names = short_names;
    traits_.replaces_in_two_steps = two_step_replace;
    traits_.line_end = line_ending;
    traits_.cmd_processor = cmd_processor;
    traits_.user = keeps_owners ? std::optional<std::uint64_t>(user_id) : std::nullopt;
    return traits_;
  }

  // Names the system cannot look at, and directories it cannot resolve:
  // path to reason.
  std::map<std::string, std::string> unlookable;
  std::map<std::string, std::string> unresolvable;
  // Looks at an unlookable name that still work first, as in a race.
  std::map<std::string, int> looks_left;
  // Files with more names than their own (hard links elsewhere).
  std::map<std::string, std::uint64_t> hard_links;

  Status inspect(const std::string& path, FileInfo* seen) override {
    *seen = FileInfo{};
    if (auto bad = unlookable.find(path); bad != unlookable.end() && looks_left[path]-- <= 0) {
      return Status::failed(bad->second);
    }
    FileInfo info;
    info.owner = 0;  // root's, unless named below
    if (auto link = links.find(path); link != links.end()) {
      info.kind = FileInfo::Kind::link;
      info.owner = link->second.owner;
      info.link_target = link->second.target;
      info.writable_by_others = link->second.writable_by_others;
    } else if (auto directory = directories.find(path); directory != directories.end()) {
      info.kind = FileInfo::Kind::directory;
      info.owner = directory->second.owner;
      info.writable_by_others = directory->second.writable_by_others;
      info.sticky = directory->second.sticky;
    } else if (auto other = others.find(path); other != others.end()) {
      info.kind = other->second;
    } else if (files.count(path)) {
      info.kind = FileInfo::Kind::regular;
      info.owner = file_owners.count(path) ? file_owners[path] : 0;
      info.permissions = mount_mode                ? *mount_mode
                         : permissions.count(path) ? permissions[path]
                                                   : 0644;
      info.writable_by_others = (*info.permissions & 022) != 0 || others_write.count(path);
      info.openable_by_others = (*info.permissions & 077) != 0;
      info.attributes = attributes.count(path) ? attributes[path] : 0;
      info.id = id_of(path);
      info.names = hard_links.count(path) ? hard_links[path] : 1;
    } else if (is_implied_directory(path)) {
      info.kind = FileInfo::Kind::directory;
    }
    if (!keeps_owners) info.owner.reset();
    *seen = std::move(info);
    return Status::ok();
  }

  Status read_file(const std::string& path, std::size_t limit, std::string* content) override {
    locked_during_read = locked();
    if (auto bad = unreadable.find(path); bad != unreadable.end()) {
      return Status::failed(bad->second);
    }
    if (links.count(path) || others.count(path) || directories.count(path)) {
      return Status::not_regular();
    }
    auto file = files.find(path);
    if (file == files.end()) return Status::missing("No such file or directory");
    *content = file->second.substr(0, limit);
    return Status::ok();
  }

  Status create_file(const std::string& path, const FileMode& mode,
                     std::unique_ptr<WritableFile>* file) override {
    if (Status s = fault("create", path); !s.is_ok()) return s;
    if (Status s = changeable(path); !s.is_ok()) return s;
    if (files.count(path) || links.count(path) || others.count(path) || directories.count(path)) {
      return Status::failed("File exists");
    }
    files[path] = "";
    permissions[path] = mode.permissions ? *mode.permissions : 0644;
    attributes[path] = mode.attributes;
    *file = std::make_unique<FakeFile>(*this, path);
    return Status::ok();
  }

  Status list_directory(const std::string& directory, std::vector<std::string>* names) override {
    names->clear();
    if (Status s = fault("list", directory); !s.is_ok()) return s;
    const auto other = others.find(directory);
    if (!directories.count(directory) && !is_implied_directory(directory) &&
        (other == others.end() || other->second != FileInfo::Kind::directory)) {
      return Status::missing("No such file or directory");
    }
    const std::string prefix = directory == "/" ? directory : directory + '/';
    const auto add = [&](const auto& map) {
      for (auto it = map.lower_bound(prefix);
           it != map.end() && it->first.compare(0, prefix.size(), prefix) == 0; ++it) {
        const std::string rest = it->first.substr(prefix.size());
        const std::string name = rest.substr(0, rest.find('/'));
        if (!name.empty() && std::find(names->begin(), names->end(), name) == names->end()) {
          names->push_back(name);
        }
      }
    };
    add(files);
    add(links);
    add(others);
    add(directories);
    return Status::ok();
  }

  Status remove_file(const std::string& path) override {
    if (Status s = fault("remove", path); !s.is_ok()) return s;
    if (open_files_stay && open_files.count(path)) {
      return Status::failed("The process cannot access the file");
    }
    if (Status s = changeable(path); !s.is_ok() && exists(path)) return s;
    if (directories.count(path)) return Status::failed("Is a directory");
    if (auto other = others.find(path); other != others.end()) {
      if (other->second == FileInfo::Kind::directory) return Status::failed("Is a directory");
      others.erase(other);
      return Status::ok();
    }
    if (files.erase(path) + links.erase(path) == 0) {
      return Status::missing("No such file or directory");
    }
    if (after_remove) after_remove(path);
    return Status::ok();
  }

  Status rename_file(const std::string& from, const std::string& to) override {
    if (Status s = fault("rename", to); !s.is_ok()) return s;
    if (Status s = changeable(to); !s.is_ok()) return s;
    if (auto bad = unwritable.find(to); bad != unwritable.end()) {
      return Status::failed(bad->second);
    }
    if (directories.count(to) || others.count(to)) return Status::failed("Is a directory");
    links.erase(to);
    ++generations[to];
    files[to] = files[from];
    permissions[to] = permissions[from];
    attributes[to] = attributes[from];
    file_owners[to] = user_id;
    files.erase(from);
    ++writes;
    unlocked_write |= !locked();
    return Status::ok();
  }

  // Directories that the system reaches elsewhere, through a link above them.
  std::map<std::string, std::string> physical;
  Status physical_directory(const std::string& directory, std::string* reached) override {
    if (auto bad = unresolvable.find(directory); bad != unresolvable.end()) {
      return Status::failed(bad->second);
    }
    auto found = physical.find(directory);
    *reached = found == physical.end() ? directory : found->second;
    return Status::ok();
  }

  Status sync_directory(const std::string& directory) override {
    return fault("sync-directory", directory);
  }

  // As the calls below would meet it, from the same fields.
  Status may_access(const std::string& path, Access access) override {
    const auto other = others.find(path);
    const bool directory = directories.count(path) || is_implied_directory(path) ||
                           (other != others.end() && other->second == FileInfo::Kind::directory);
    switch (access) {
      case Access::read:
        if (auto bad = unopenable.find(path); bad != unopenable.end()) {
          return Status::failed(bad->second);
        }
        return Status::ok();
      case Access::create:
        if (Status s = fault("create", path); !s.is_ok()) return s;
        return changeable(path);
      case Access::remove:
        if (Status s = fault("remove", path); !s.is_ok()) return s;
        if (directory) return Status::failed("Is a directory");
        return changeable(path);
      case Access::rename_onto:
        if (Status s = fault("rename", path); !s.is_ok()) return s;
        if (Status s = changeable(path); !s.is_ok()) return s;
        if (auto bad = unwritable.find(path); bad != unwritable.end()) {
          return Status::failed(bad->second);
        }
        if (directory || other != others.end()) return Status::failed("Is a directory");
        return Status::ok();
      case Access::change_permissions:
        if (auto told = volume_modes.find(path); told != volume_modes.end()) return told->second;
        return permissions_changeable(path);
    }
    return Status::ok();
  }

  // What a volume says of a change of a file's modes, asked beforehand.
  std::map<std::string, Status> volume_modes;

  // Minutes a change of the clock skips, and the zone every minute is in:
  // from `zone_change` on (a minute of the skipped ones), `later_zone`.
  std::vector<LocalTime> skipped_minutes;
  std::string zone;
  int utc_offset = 0;
  std::optional<LocalTime> zone_change;
  std::string later_zone;
  int later_offset = 0;
  // Minutes the clock shows twice (summer time ends): first in `zone`, then,
  // for a minute whose summer time is 0, in `later_zone`.
  std::vector<LocalTime> repeated_minutes;
  ClockPlace place_on_clock(const LocalTime& t) override {
    const auto order = [](const LocalTime& x) {
      return std::make_tuple(x.year, x.month, x.day, x.hour, x.minute);
    };
    bool later = zone_change && order(t) >= order(*zone_change);
    for (const LocalTime& r : repeated_minutes) {
      if (order(r) == order(t)) later = t.summer_time == 0;
    }
    ClockPlace place;
    place.zone = later ? later_zone : zone;
    place.utc_offset = later ? later_offset : utc_offset;
    for (const LocalTime& s : skipped_minutes) {
      if (order(s) == order(t)) place.exists = false;
    }
    return place;
  }

  // Every program is in /usr/bin but these.
  std::set<std::string> missing_programs;
  std::set<std::string> unexecutable_programs;  // paths of files no one may execute
  Status find_program(const std::string& name, std::string* found) override {
    found->clear();
    if (missing_programs.count(name)) return Status::missing("No such file or directory");
    if (unexecutable_programs.count(name)) return Status::denied("Permission denied");
    if (directories.count(name) || others.count(name)) return Status::not_regular();
    *found = name.find('/') != std::string::npos ? name : "/usr/bin/" + name;
    return Status::ok();
  }

  Status open_lock(const std::string& path, std::unique_ptr<LockFile>* lock) override {
    lock_opens.push_back(path);
    if (links.count(path)) return Status::not_regular();
    if (others.count(path) || directories.count(path)) return Status::not_regular();
    if (auto bad = unopenable.find(path); bad != unopenable.end()) {
      return Status::failed(bad->second);
    }
    if (!files.count(path)) {
      if (Status s = changeable(path); !s.is_ok()) return s;
      files[path] = "";
      file_owners[path] = user_id;
      permissions[path] = 0600;
    }
    *lock = std::make_unique<FakeLock>(*this, path);
    return Status::ok();
  }
  // Other processes that hold a lock on a file, as the system's table shows.
  std::map<std::string, LockHolder> lock_holders;
  Status lock_holder(const FileId& file, LockHolder* holder) override {
    for (const auto& [path, who] : lock_holders) {
      if (id_of(path) == file) {
        *holder = who;
        return Status::ok();
      }
    }
    return Status::missing("no process holds it");
  }
  void pause(std::chrono::milliseconds how_long) override {
    waited += how_long;
    if (on_pause) on_pause();
  }
  Status random_number(std::uint64_t* number) override {
    *number = next_random++;
    return no_random ? Status::failed("no randomness") : Status::ok();
  }
  // The key a lock on the file now at `path` is held under.
  std::string lock_key(const std::string& path) const {
    auto found = generations.find(path);
    return path + "#" + std::to_string(found == generations.end() ? 0 : found->second);
  }

  Status may_start(const std::string& command_line, std::string* processor) override {
    *processor = "/bin/sh";
    if (!start_failure.empty()) return Status::failed(start_failure);
    if (command_line.size() > kMostCommandLine) return Status::failed("Argument list too long");
    return Status::ok();
  }

  std::optional<GiveBack> give_back;  // as the last start got it
  Status start_command(const std::string& command_line, const GiveBack& if_not_started,
                       std::string* processor, std::unique_ptr<RunningCommand>* command) override {
    give_back = if_not_started;
    *processor = "/bin/sh";
    if (!start_failure.empty()) return Status::failed(start_failure);
    if (command_line.size() > kMostCommandLine) return Status::failed("Argument list too long");
    if (command_line.size() > longest_tail) return Status::too_long();
    commands.push_back(command_line);
    *command = std::make_unique<FakeCommand>(*this, command_line);
    return Status::ok();
  }

  // Another process on the same system.
  std::unique_ptr<FakePlatform> sharing() const {
    auto other = std::make_unique<FakePlatform>();
    other->held_locks = held_locks;
    return other;
  }

 private:
  mutable SystemTraits traits_;

  class FakeFile : public WritableFile {
   public:
    FakeFile(FakePlatform& platform, std::string path)
        : platform_(platform), path_(std::move(path)) {
      platform_.open_files.insert(path_);
    }
    ~FakeFile() override { platform_.open_files.erase(path_); }
    Status write(std::string_view data) override {
      if (Status s = platform_.fault("write", path_); !s.is_ok()) return s;
      platform_.files[path_].append(data);
      return Status::ok();
    }
    Status sync() override { return platform_.fault("sync", path_); }
    Status close() override { return platform_.fault("close", path_); }

   private:
    FakePlatform& platform_;
    std::string path_;
  };

  class FakeLock : public LockFile {
   public:
    FakeLock(FakePlatform& platform, const std::string& path)
        : platform_(platform), path_(path), key_(platform.lock_key(path)) {
      (void)platform_.inspect(path, &info_);
    }
    ~FakeLock() override {
      if (!held_) return;
      platform_.held_locks->erase(key_);
      --platform_.locks_held;
    }
    Status try_lock() override {
      if (!platform_.lock_failure.empty()) return Status::failed(platform_.lock_failure);
      if (held_) return Status::ok();
      if (platform_.held_locks->count(key_)) return Status::busy();
      platform_.held_locks->insert(key_);
      held_ = true;
      ++platform_.locks_held;
      if (platform_.after_lock) platform_.after_lock();
      return Status::ok();
    }
    Status make_private() override {
      if (Status s = platform_.permissions_changeable(path_); !s.is_ok()) return s;
      platform_.permissions[path_] = 0600;
      platform_.made_private.push_back(path_);
      return platform_.inspect(path_, &info_);
    }
    // As the file was when opened, or made private.
    const FileInfo& info() const override { return info_; }

   private:
    FakePlatform& platform_;
    std::string path_;
    std::string key_;
    bool held_ = false;
    FileInfo info_;
  };

  class FakeCommand : public RunningCommand {
   public:
    FakeCommand(FakePlatform& platform, std::string line)
        : platform_(platform), line_(std::move(line)) {}
    int wait() override {
      platform_.locked_during_command = platform_.locked();
      if (line_.rfind("exit ", 0) == 0) return static_cast<int>(decimal_value(line_.substr(5)));
      if (line_ == "kill -TERM $$") return 128 + 15;
      return platform_.command_status;
    }

   private:
    FakePlatform& platform_;
    std::string line_;
  };

  // Only the owner and root may change a file's mode: "chmod P" fails it too.
  Status permissions_changeable(const std::string& path) {
    if (Status s = fault("chmod", path); !s.is_ok()) return s;
    const auto owner = file_owners.find(path);
    if (user_id != 0 && (owner == file_owners.end() ? 0 : owner->second) != user_id) {
      return Status::failed("Operation not permitted");
    }
    return Status::ok();
  }

  // The directory a new, renamed or removed entry at `path` lies in.
  Status changeable(const std::string& path) const {
    const std::size_t slash = path.find_last_of('/');
    const std::string directory = slash == 0 ? "/" : path.substr(0, slash);
    auto bad = unchangeable.find(slash == std::string::npos ? "." : directory);
    return bad == unchangeable.end() ? Status::ok() : Status::failed(bad->second);
  }
  bool exists(const std::string& path) const {
    return files.count(path) || links.count(path) || others.count(path);
  }

  Status fault(const std::string& step, const std::string& path) {
    auto bad = failing.find(step + " " + path);
    return bad == failing.end() ? Status::ok() : Status::failed(bad->second);
  }

  FileId id_of(const std::string& path) const {
    auto first = same_file_as.find(path);
    const std::string& name = first == same_file_as.end() ? path : first->second;
    auto generation = generations.find(name);
    return {
        0,
        std::hash<std::string>()(name) + (generation == generations.end() ? 0 : generation->second),
        ids_known};
  }

  bool is_implied_directory(const std::string& path) const {
    if (path == "/") return true;
    const std::string prefix = path + '/';
    const auto below = [&](const auto& map) {
      auto it = map.lower_bound(prefix);
      return it != map.end() && it->first.compare(0, prefix.size(), prefix) == 0;
    };
    return below(files) || below(links) || below(others) || below(directories);
  }
};

}  // namespace weekrun::testing
