// One set of cases for every platform: the fake and the system this test
// runs on (Linux natively, Windows under Wine), each in a directory of its own.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <set>
#include <thread>

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "fake_platform.h"
#include "platform/dry_run_platform.h"
#include "platform/system_platform.h"
#include "record/file_replacement.h"
#include "record/own_path.h"

namespace weekrun {
namespace {

namespace fs = std::filesystem;
using Code = Status::Code;
using Kind = FileInfo::Kind;
using std::chrono::milliseconds;

// A place to set things up, and the platform that then meets them.
class World {
 public:
  virtual ~World() = default;
  virtual Platform& platform() = 0;
  // Another process on the same system.
  virtual std::unique_ptr<Platform> other_process() = 0;
  virtual std::string path(const std::string& name) = 0;
  virtual void write(const std::string& name, const std::string& content) = 0;
  virtual void make_directory(const std::string& name) = 0;
  // Gives everyone write permission; false where the world cannot.
  virtual bool let_others_write(const std::string& name) = 0;
  // Sets the 0777 bits; false where the world has no modes.
  virtual bool set_mode(const std::string& name, unsigned mode) = 0;
  // False where the system or the fake has no such thing to make.
  virtual bool make_fifo(const std::string& name) = 0;
  virtual bool make_link(const std::string& name, const std::string& target) = 0;
  // False where this process may read it all the same (root, for one).
  virtual bool make_unreadable(const std::string& name) = 0;
  virtual bool is_posix() const = 0;
  virtual bool is_windows() const = 0;
  // False where a replace happens in one step that no reader can come between.
  virtual bool can_race_a_reader() const = 0;
  // False where a wait takes no time (the fake's).
  virtual bool waits_in_time() const = 0;
  // False where starting a process cannot fail as such (user-mode emulation).
  virtual bool can_fail_to_start() const = 0;
  // True where a start that works never comes back: the program becomes
  // the command.
  virtual bool becomes_the_command() const = 0;
  virtual std::string self() = 0;  // how this program was started
  // False for the stand-in that writes nothing: it takes no lock and starts
  // nothing, so the cases on those are not its own.
  virtual bool takes_locks_and_starts() const { return true; }
};

class FakeWorld : public World {
 public:
  Platform& platform() override { return fake_; }
  std::unique_ptr<Platform> other_process() override { return fake_.sharing(); }
  std::string path(const std::string& name) override { return "/work/" + name; }
  void write(const std::string& name, const std::string& content) override {
    fake_.files[path(name)] = content;
  }
  void make_directory(const std::string& name) override {
    fake_.others[path(name)] = Kind::directory;
  }
  bool let_others_write(const std::string&) override { return false; }
  bool set_mode(const std::string& name, unsigned mode) override {
    if (fake_.others.count(path(name))) {  // a directory
      fake_.others.erase(path(name));
      fake_.directories[path(name)] = {fake_.user_id, (mode & 022) != 0, (mode & 01000) != 0};
      return true;
    }
    fake_.permissions[path(name)] = mode;
    return true;
  }
  bool make_fifo(const std::string& name) override {
    fake_.others[path(name)] = Kind::other;
    return true;
  }
  bool make_link(const std::string& name, const std::string& target) override {
    fake_.links[path(name)] = {target, fake_.user_id};
    return true;
  }
  bool make_unreadable(const std::string& name) override {
    fake_.unreadable[path(name)] = "Permission denied";
    fake_.unopenable[path(name)] = "Permission denied";
    return true;
  }
  bool is_posix() const override { return true; }
  bool is_windows() const override { return false; }
  bool can_race_a_reader() const override { return false; }
  bool waits_in_time() const override { return false; }
  bool can_fail_to_start() const override { return true; }
  bool becomes_the_command() const override { return false; }
  std::string self() override {
    fake_.files["/usr/local/bin/weekrun"] = "";
    fake_.program_file = "/usr/local/bin/weekrun";
    return "/usr/local/bin/weekrun";
  }

 protected:
  testing::FakePlatform fake_;
};

// The stand-in that writes nothing, over the fake as its system: what it
// passes through and what it keeps in memory keep the same contract.
class StandInWorld final : public FakeWorld {
 public:
  Platform& platform() override { return stand_in_; }
  bool takes_locks_and_starts() const override { return false; }

 private:
  DryRunPlatform stand_in_{fake_};
};

class SystemWorld : public World {
 public:
  SystemWorld() : platform_(make_system_platform()) {
    static int count = 0;
    dir_ = fs::temp_directory_path() /
           ("weekrun-contract-" +
            std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) + "-" +
            std::to_string(++count));
    fs::create_directories(dir_);
  }
  ~SystemWorld() override {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  Platform& platform() override { return *platform_; }
  std::unique_ptr<Platform> other_process() override { return make_system_platform(); }
  std::string path(const std::string& name) override { return (dir_ / name).u8string(); }
  void write(const std::string& name, const std::string& content) override {
    std::ofstream(dir_ / name, std::ios::binary) << content;
  }
  void make_directory(const std::string& name) override { fs::create_directory(dir_ / name); }
  // Windows rights need an account to give them to, which a test here has not.
  bool let_others_write(const std::string& name) override {
    if (is_windows()) return false;
    fs::permissions(dir_ / name, fs::perms::others_write, fs::perm_options::add);
    return true;
  }
  bool set_mode(const std::string& name, unsigned mode) override {
    if (is_windows()) return false;
    fs::permissions(dir_ / name, static_cast<fs::perms>(mode), fs::perm_options::replace);
    return true;
  }
  bool make_fifo(const std::string& name) override {
#ifdef _WIN32
    (void)name;
    return false;
#else
    return mkfifo(path(name).c_str(), 0600) == 0;
#endif
  }
  bool make_link(const std::string& name, const std::string& target) override {
#ifdef _WIN32
    (void)name, (void)target;
    return false;  // only an administrator may make one there
#else
    return symlink(target.c_str(), path(name).c_str()) == 0;
#endif
  }
  bool make_unreadable(const std::string& name) override {
#ifdef _WIN32
    (void)name;
    return false;
#else
    return chmod(path(name).c_str(), 0) == 0 && access(path(name).c_str(), R_OK) != 0;
#endif
  }
  bool can_race_a_reader() const override { return true; }
  bool waits_in_time() const override { return true; }
  bool can_fail_to_start() const override {
    // User-mode emulation turns the start of a process into a fork, after
    // which a failed start can only show as the command's status 127.
    const char* emulator = std::getenv("WEEKRUN_EMULATOR");
    return !(emulator && std::string(emulator).find("qemu") != std::string::npos);
  }
  bool becomes_the_command() const override { return is_posix(); }
#ifdef _WIN32
  bool is_posix() const override { return false; }
  bool is_windows() const override { return true; }
  std::string self() override { return "weekrun_unit_tests.exe"; }
#else
  bool is_posix() const override { return true; }
  bool is_windows() const override { return false; }
  std::string self() override { return fs::read_symlink("/proc/self/exe").string(); }
#endif

 private:
  std::unique_ptr<Platform> platform_;
  fs::path dir_;
};

struct WorldKind {
  const char* name;
  std::function<std::unique_ptr<World>()> make;
};

// Names the case after its world in test listings.
void PrintTo(const WorldKind& kind, std::ostream* out) { *out << kind.name; }

// How a command line started on the world's platform ended, as its starter
// sees it: the status, or 128 + N for signal N as a shell gives it.
struct Ended {
  Status started;
  std::string processor;  // as a start that came back gave it
  bool came_back = false;
  int status = -1;
};

Ended start_and_wait(World& world, const std::string& line) {
  Ended ended;
  std::unique_ptr<RunningCommand> command;
#ifndef _WIN32
  if (world.becomes_the_command()) {
    // The command takes over a child of this test's own; a start that comes
    // back says so through the pipe.
    int ends[2];
    if (pipe(ends) != 0) return ended;
    const pid_t child = fork();
    if (child == 0) {
      close(ends[0]);
      const Status started = world.platform().start_command(line, {}, &ended.processor, &command);
      const std::string report =
          (started.is_ok() ? "ok\n" : "failed\n") + ended.processor + '\n' + started.reason();
      (void)!write(ends[1], report.data(), report.size());
      _exit(0);
    }
    close(ends[1]);
    std::string report;
    char buffer[512];
    for (ssize_t n; (n = read(ends[0], buffer, sizeof buffer)) > 0;) report.append(buffer, n);
    close(ends[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (report.empty()) {
      ended.status = WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
      return ended;
    }
    ended.came_back = true;
    const std::size_t first = report.find('\n'), second = report.find('\n', first + 1);
    ended.processor = report.substr(first + 1, second - first - 1);
    ended.started =
        report.rfind("ok", 0) == 0 ? Status::ok() : Status::failed(report.substr(second + 1));
    return ended;
  }
#endif
  ended.started = world.platform().start_command(line, {}, &ended.processor, &command);
  ended.came_back = true;
  EXPECT_EQ(command != nullptr, ended.started.is_ok()) << line;
  if (command) ended.status = command->wait();
  return ended;
}

Status replace(Platform& platform, const std::string& path, std::string_view content) {
  return replace_file(platform, path, content).status;
}

class PlatformContract : public ::testing::TestWithParam<WorldKind> {
 protected:
  void SetUp() override { world_ = GetParam().make(); }
  World& world() { return *world_; }
  Platform& platform() { return world_->platform(); }

 private:
  std::unique_ptr<World> world_;
};

TEST_P(PlatformContract, ReadsWhatIsThereAndNoMoreThanAsked) {
  std::string content = "left over";
  EXPECT_EQ(platform().read_file(world().path("none"), 64, &content).code(), Code::missing);

  world().write("record", "fri\n31\nmay\n");
  EXPECT_TRUE(platform().read_file(world().path("record"), 64, &content).is_ok());
  EXPECT_EQ(content, "fri\n31\nmay\n");
  EXPECT_TRUE(platform().read_file(world().path("record"), 4, &content).is_ok());
  EXPECT_EQ(content, "fri\n");

  FileInfo info;
  EXPECT_TRUE(platform().inspect(world().path("record"), &info).is_ok());
  EXPECT_EQ(info.kind, Kind::regular);
  EXPECT_TRUE(platform().inspect(world().path("none"), &info).is_ok());
  EXPECT_EQ(info.kind, Kind::missing);
}

TEST_P(PlatformContract, AFileThatCannotBeReadIsNoMissingFile) {
  world().write("record", "fri\n");
  if (!world().make_unreadable("record")) GTEST_SKIP() << "this process reads any file";
  std::string content;
  const Status read = platform().read_file(world().path("record"), 64, &content);
  EXPECT_EQ(read.code(), Code::failed);
  EXPECT_FALSE(read.reason().empty());
  // Asked beforehand, the answer is the same.
  const Status asked = platform().may_access(world().path("record"), Access::read);
  EXPECT_FALSE(asked.is_ok());
  EXPECT_EQ(asked.reason(), read.reason());
}

// A check asks instead of doing: the answer must be what doing would meet.
TEST_P(PlatformContract, AskingForAccessAgreesWithDoingAndChangesNothing) {
  world().make_directory("jobs");
  const std::string jobs = world().path("jobs");
  world().write("jobs/record", "fri\n");
  world().write("jobs/new", "sat\n");
  world().make_directory("jobs/inner");
  const auto kind_of = [&](const std::string& path) {
    FileInfo info;
    EXPECT_TRUE(platform().inspect(path, &info).is_ok()) << path;
    return info.kind;
  };
  std::unique_ptr<WritableFile> file;
  const struct {
    const char* what;
    std::string path;
    Access access;
    bool allowed;  // where the world can tell: a missing directory, a directory to remove
    std::function<Status()> doing;
  } cases[] = {{"read a file", jobs + "/record", Access::read, true,
                [&] {
                  std::string content;
                  return platform().read_file(jobs + "/record", 64, &content);
                }},
               {"make a file", jobs + "/x", Access::create, true,
                [&] { return platform().create_file(jobs + "/x", {}, &file); }},
               {"rename onto a file", jobs + "/record", Access::rename_onto, true,
                [&] { return platform().rename_file(jobs + "/new", jobs + "/record"); }},
               {"remove a file", jobs + "/record", Access::remove, true,
                [&] { return platform().remove_file(jobs + "/record"); }},
               {"remove a directory", jobs + "/inner", Access::remove, false,
                [&] { return platform().remove_file(jobs + "/inner"); }},
               {"change a file's mode", jobs + "/x", Access::change_permissions, true, [&] {
                  std::unique_ptr<LockFile> lock;
                  const Status opened = platform().open_lock(jobs + "/x", &lock);
                  return opened.is_ok() ? lock->make_private() : opened;
                }}};
  for (const auto& c : cases) {
    const Kind before = kind_of(c.path);
    const Status asked = platform().may_access(c.path, c.access);
    EXPECT_EQ(kind_of(c.path), before) << c.what << ": asking changed nothing";
    const bool tells = world().is_posix() || c.allowed;
    if (tells) {
      EXPECT_EQ(asked.is_ok(), c.allowed) << c.what << ": " << asked.reason();
    }
    const Status done = c.doing();
    file.reset();
    if (tells) {
      EXPECT_EQ(done.is_ok(), asked.is_ok()) << c.what << ": " << done.reason();
    }
  }
}

TEST_P(PlatformContract, TouchesNothingButRegularFilesAndNeverWaitsOnOne) {
  world().make_directory("directory");
  const bool fifo = world().make_fifo("fifo");
  std::vector<std::string> names{"directory"};
  if (fifo) names.push_back("fifo");
  for (const std::string& name : names) {
    std::string content;
    const auto began = std::chrono::steady_clock::now();
    EXPECT_EQ(platform().read_file(world().path(name), 64, &content).code(), Code::not_regular)
        << name;
    EXPECT_EQ(replace(platform(), world().path(name), "x").code(), Code::not_regular) << name;
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(2)) << name;
    FileInfo info;
    EXPECT_TRUE(platform().inspect(world().path(name), &info).is_ok());
    EXPECT_EQ(info.kind, name == "fifo" ? Kind::other : Kind::directory) << name;
  }
}

TEST_P(PlatformContract, ReplacesWholeAndLeavesNoTemporaryFile) {
  const std::string record = world().path("weekrun.DAT");
  EXPECT_TRUE(replace(platform(), record, "new\n").is_ok());
  std::string content;
  EXPECT_TRUE(platform().read_file(record, 64, &content).is_ok());
  EXPECT_EQ(content, "new\n");

  world().write("weekrun.DAT.tmp", "half a rec");  // left by a killed run
  EXPECT_TRUE(replace(platform(), record, "newer\n").is_ok());
  EXPECT_TRUE(platform().read_file(record, 64, &content).is_ok());
  EXPECT_EQ(content, "newer\n");
  EXPECT_EQ(platform().read_file(record + ".tmp", 64, &content).code(), Code::missing);
}

// Whoever holds the temporary file's fixed name stops no replacement: a
// name with a random part serves, and goes with the rename.
TEST_P(PlatformContract, ListsEveryNameInADirectoryAndNothingBelowIt) {
  world().make_directory("listed");
  world().write("listed/a.DAT", "");
  world().write("listed/b.DAT.tmp.00000000000000ff", "");
  world().make_directory("listed/inner");
  world().write("listed/inner/below", "");
  std::vector<std::string> names;
  ASSERT_TRUE(platform().list_directory(world().path("listed"), &names).is_ok());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"a.DAT", "b.DAT.tmp.00000000000000ff", "inner"}));
  world().make_directory("empty");
  ASSERT_TRUE(platform().list_directory(world().path("empty"), &names).is_ok());
  EXPECT_TRUE(names.empty());
  EXPECT_EQ(platform().list_directory(world().path("nothing here"), &names).code(), Code::missing);
}

TEST_P(PlatformContract, ATemporaryNameSomeoneHoldsIsPassedOver) {
  world().write("weekrun.DAT", "old\n");
  world().make_directory("weekrun.DAT.tmp");
  world().write("weekrun.DAT.tmp/inside", "x");
  EXPECT_TRUE(replace(platform(), world().path("weekrun.DAT"), "new\n").is_ok());
  std::string content;
  EXPECT_TRUE(platform().read_file(world().path("weekrun.DAT"), 64, &content).is_ok());
  EXPECT_EQ(content, "new\n");
  FileInfo held;
  ASSERT_TRUE(platform().inspect(world().path("weekrun.DAT.tmp"), &held).is_ok());
  EXPECT_EQ(held.kind, Kind::directory);
}

TEST_P(PlatformContract, ALinkIsReportedAndNeverFollowed) {
  world().write("real.DAT", "real\n");
  if (!world().make_link("weekrun.DAT", "real.DAT")) GTEST_SKIP() << "no links to make here";
  FileInfo info;
  EXPECT_TRUE(platform().inspect(world().path("weekrun.DAT"), &info).is_ok());
  EXPECT_EQ(info.kind, Kind::link);
  EXPECT_EQ(info.link_target, "real.DAT");
  EXPECT_EQ(info.owner, platform().traits().user);

  std::string content;
  EXPECT_EQ(platform().read_file(world().path("weekrun.DAT"), 64, &content).code(),
            Code::not_regular);
  EXPECT_EQ(replace(platform(), world().path("weekrun.DAT"), "x").code(), Code::not_regular);
  // Replaced at the end of the link, it stays a link.
  EXPECT_TRUE(replace(platform(), world().path("real.DAT"), "new\n").is_ok());
  EXPECT_TRUE(platform().inspect(world().path("weekrun.DAT"), &info).is_ok());
  EXPECT_EQ(info.kind, Kind::link);
}

TEST_P(PlatformContract, AReaderSeesTheOldContentOrTheNew) {
  if (!world().can_race_a_reader()) GTEST_SKIP() << "a replace here is one step";
  const std::string record = world().path("weekrun.DAT");
  const std::string a(3000, 'a'), b(3000, 'b');
  ASSERT_TRUE(replace(platform(), record, a).is_ok());
  std::atomic<bool> done{false};
  std::atomic<int> torn{0}, seen{0};
  std::thread reader([&] {
    const std::unique_ptr<Platform> other = world().other_process();
    std::string content;
    while (!done) {
      if (!other->read_file(record, 4096, &content).is_ok()) continue;
      ++seen;
      if (content != a && content != b) ++torn;
    }
  });
  // Windows refuses to replace a file while another process reads it; the
  // replace then fails whole. How the two threads interleave is the
  // scheduler's: the loop goes on until the reader has read during it, and
  // only what holds under any interleaving is checked.
  int replaced = 0, tries = 0;
  for (; tries < 100 || (seen < 10 && tries < 100000); ++tries) {
    replaced += replace(platform(), record, tries % 2 ? a : b).is_ok();
  }
  done = true;
  reader.join();
  EXPECT_EQ(torn, 0);
  EXPECT_GT(seen, 0);
  if (!world().is_windows()) {
    EXPECT_EQ(replaced, tries);
  }
  // With no reader left, a replacement goes through everywhere.
  ASSERT_TRUE(replace(platform(), record, b).is_ok());
  std::string content;
  ASSERT_TRUE(platform().read_file(record, 4096, &content).is_ok());
  EXPECT_EQ(content, b);
}

TEST_P(PlatformContract, CreatesOnlyWhatIsNotThereAndRemovesOnlyTheName) {
  world().write("taken", "old\n");
  std::unique_ptr<WritableFile> file;
  EXPECT_EQ(platform().create_file(world().path("taken"), FileMode{}, &file).code(), Code::failed);
  ASSERT_TRUE(platform().create_file(world().path("new"), FileMode{}, &file).is_ok());
  EXPECT_TRUE(file->write("new\n").is_ok());
  EXPECT_TRUE(file->sync().is_ok());
  EXPECT_TRUE(file->close().is_ok());
  std::string content;
  EXPECT_TRUE(platform().read_file(world().path("new"), 64, &content).is_ok());
  EXPECT_EQ(content, "new\n");

  EXPECT_TRUE(platform().rename_file(world().path("new"), world().path("taken")).is_ok());
  EXPECT_TRUE(platform().read_file(world().path("taken"), 64, &content).is_ok());
  EXPECT_EQ(content, "new\n");
  EXPECT_TRUE(platform().remove_file(world().path("taken")).is_ok());
  EXPECT_EQ(platform().remove_file(world().path("taken")).code(), Code::missing);

  world().write("real", "real\n");
  if (world().make_link("link", "real")) {
    EXPECT_EQ(platform().create_file(world().path("link"), FileMode{}, &file).code(), Code::failed);
    EXPECT_TRUE(platform().remove_file(world().path("link")).is_ok());
    EXPECT_TRUE(platform().read_file(world().path("real"), 64, &content).is_ok());
    EXPECT_EQ(content, "real\n");
  }
}

TEST_P(PlatformContract, WhatThisProcessMadeIsItsOwnAndNobodyElsesToChange) {
  world().write("mine.DAT", "x\n");
  world().make_directory("mine");
  for (const char* name : {"mine.DAT", "mine"}) {
    FileInfo info;
    ASSERT_TRUE(platform().inspect(world().path(name), &info).is_ok());
    // The owner is this account, or none where the system keeps none; under
    // Wine every file is the one Wine user's, and no test here can give a
    // file to another account or others' rights to it.
    EXPECT_EQ(info.owner, platform().traits().user) << name;
    EXPECT_FALSE(info.writable_by_others) << name;
    EXPECT_FALSE(info.sticky) << name;
  }
  // A directory such as /tmp: anyone may add, only owners move their entries.
  if (world().set_mode("mine", 01777)) {
    FileInfo info;
    ASSERT_TRUE(platform().inspect(world().path("mine"), &info).is_ok());
    EXPECT_TRUE(info.writable_by_others);
    EXPECT_TRUE(info.sticky);
  }
  if (world().let_others_write("mine.DAT")) {
    FileInfo info;
    ASSERT_TRUE(platform().inspect(world().path("mine.DAT"), &info).is_ok());
    EXPECT_TRUE(info.writable_by_others);
  }
}

TEST_P(PlatformContract, TheLockKeepsOthersOutUntilItsHandleGoes) {
  if (!world().takes_locks_and_starts())
    GTEST_SKIP() << "the stand-in takes no lock and starts nothing";
  const std::string name = world().path("weekrun.DAT.lock");
  const std::unique_ptr<Platform> other = world().other_process();
  std::unique_ptr<LockFile> theirs, mine;
  ASSERT_TRUE(other->open_lock(name, &theirs).is_ok());
  ASSERT_TRUE(theirs->try_lock().is_ok());
  ASSERT_TRUE(platform().open_lock(name, &mine).is_ok());
  EXPECT_EQ(mine->info().owner, platform().traits().user);
  EXPECT_EQ(mine->info().kind, Kind::regular);
  EXPECT_EQ(mine->try_lock().code(), Code::busy);
  theirs.reset();
  EXPECT_TRUE(mine->try_lock().is_ok());
  mine.reset();

  FileInfo info;
  ASSERT_TRUE(platform().inspect(name, &info).is_ok());
  EXPECT_EQ(info.kind, Kind::regular);  // it stays, empty
  // Made so that nobody else may open it, whatever its folder hands down.
  EXPECT_FALSE(info.openable_by_others);
  if (world().is_posix()) {
    EXPECT_EQ(info.permissions.value_or(0) & 0777, 0600u);
  }
  // Any bit for the group or others lets them open it, until it is made
  // private through the open lock: the same file, nobody else's to open.
  for (const unsigned mode : {0640u, 0620u, 0610u, 0604u, 0602u, 0601u, 0700u}) {
    if (!world().set_mode("weekrun.DAT.lock", mode)) break;
    ASSERT_TRUE(platform().inspect(name, &info).is_ok());
    EXPECT_EQ(info.openable_by_others, (mode & 077) != 0) << std::oct << mode;
    ASSERT_TRUE(platform().open_lock(name, &mine).is_ok());
    EXPECT_EQ(mine->info().openable_by_others, (mode & 077) != 0) << std::oct << mode;
    const FileId file = mine->info().id;
    ASSERT_TRUE(mine->make_private().is_ok()) << std::oct << mode;
    EXPECT_FALSE(mine->info().openable_by_others) << std::oct << mode;
    mine.reset();
    ASSERT_TRUE(platform().inspect(name, &info).is_ok());
    EXPECT_FALSE(info.openable_by_others) << std::oct << mode;
    EXPECT_EQ(info.permissions.value_or(0) & 0777, 0600u) << std::oct << mode;
    EXPECT_TRUE(info.id == file) << std::oct << mode;
  }
  // Where the world sets no modes, a lock it made may be made private all the same.
  ASSERT_TRUE(platform().open_lock(name, &mine).is_ok());
  EXPECT_TRUE(mine->make_private().is_ok());
  EXPECT_FALSE(mine->info().openable_by_others);
  EXPECT_TRUE(mine->try_lock().is_ok());
  mine.reset();

  world().make_directory("directory.lock");
  EXPECT_EQ(platform().open_lock(world().path("directory.lock"), &mine).code(), Code::not_regular);
  if (world().make_fifo("fifo.lock")) {
    EXPECT_EQ(platform().open_lock(world().path("fifo.lock"), &mine).code(), Code::not_regular);
  }
  if (world().make_link("link.lock", "made-through-the-link")) {
    EXPECT_FALSE(platform().open_lock(world().path("link.lock"), &mine).is_ok());
    ASSERT_TRUE(platform().inspect(world().path("made-through-the-link"), &info).is_ok());
    EXPECT_EQ(info.kind, Kind::missing);
  }
}

#ifndef _WIN32
// Started with standard input closed and nothing to fill it with, the first
// file the program opens is descriptor 0: a lock like any.
TEST_P(PlatformContract, FilesOpenedAsDescriptorZeroWorkAsAny) {
  struct Restore {
    int saved = dup(0);
    ~Restore() {
      dup2(saved, 0);
      ::close(saved);
    }
  } restore;
  ASSERT_GE(restore.saved, 0);
  ASSERT_EQ(::close(0), 0);
  const std::string name = world().path("weekrun.DAT.lock");
  std::unique_ptr<LockFile> lock;
  ASSERT_TRUE(platform().open_lock(name, &lock).is_ok());
  EXPECT_TRUE(lock->try_lock().is_ok());
  lock.reset();
  // Given up with its descriptor: another process may take it now.
  const std::unique_ptr<Platform> other = world().other_process();
  std::unique_ptr<LockFile> theirs;
  ASSERT_TRUE(other->open_lock(name, &theirs).is_ok());
  EXPECT_TRUE(theirs->try_lock().is_ok());
  theirs.reset();
  ASSERT_TRUE(replace(platform(), world().path("weekrun.DAT"), "mon\n").is_ok());
  std::string content;
  ASSERT_TRUE(platform().read_file(world().path("weekrun.DAT"), 100, &content).is_ok());
  EXPECT_EQ(content, "mon\n");
}
#endif

TEST_P(PlatformContract, APauseTakesAboutAsLongAsAsked) {
  if (!world().waits_in_time()) GTEST_SKIP() << "a pause here takes no time";
  const auto began = std::chrono::steady_clock::now();
  platform().pause(milliseconds(50));
  EXPECT_GE(std::chrono::steady_clock::now() - began, milliseconds(45));
}

// A spare temporary name is only as safe as its number is unforeseeable:
// a number that repeats is one another account can take first.
TEST_P(PlatformContract, RandomNumbersComeAndDoNotRepeat) {
  std::set<std::uint64_t> seen;
  for (int i = 0; i < 16; ++i) {
    std::uint64_t number = 0;
    ASSERT_TRUE(platform().random_number(&number).is_ok());
    seen.insert(number);
  }
  EXPECT_EQ(seen.size(), 16u);
}

TEST_P(PlatformContract, ACommandsExitStatusIsItsOwn) {
  if (!world().takes_locks_and_starts())
    GTEST_SKIP() << "the stand-in takes no lock and starts nothing";
  struct Case {
    const char* line;
    int status;
    bool posix, windows;
  };
  const Case cases[] = {
      {"exit 0", 0, true, true},     {"exit 3", 3, true, true},
      {"exit 255", 255, true, true}, {"kill -TERM $$", 128 + 15, true, false},
      {"exit -1", -1, false, true},
  };
  for (const Case& c : cases) {
    if (!(world().is_posix() ? c.posix : c.windows)) continue;
    const Ended ended = start_and_wait(world(), c.line);
    EXPECT_TRUE(ended.started.is_ok()) << c.line << ": " << ended.started.reason();
    // A start that works comes back only where the command runs beside this program.
    EXPECT_EQ(ended.came_back, !world().becomes_the_command()) << c.line;
    if (ended.came_back) {
      EXPECT_FALSE(ended.processor.empty()) << c.line;
    }
    EXPECT_EQ(ended.status, c.status) << c.line;
  }
}

TEST_P(PlatformContract, AProcessorThatCannotStartSaysSo) {
  if (!world().takes_locks_and_starts())
    GTEST_SKIP() << "the stand-in takes no lock and starts nothing";
  if (!world().can_fail_to_start()) GTEST_SKIP() << "a failed start shows as status 127 here";
  // Longer than any system takes as one command line.
  const Ended ended = start_and_wait(world(), "exit 0 " + std::string(200 * 1024, 'x'));
  EXPECT_TRUE(ended.came_back);
  EXPECT_EQ(ended.started.code(), Code::failed);
  EXPECT_FALSE(ended.started.reason().empty());
  EXPECT_FALSE(ended.processor.empty());
}

// A check asks whether a start would work: the answer is what starting meets.
TEST_P(PlatformContract, AskingToStartAgreesWithStarting) {
  // Linux takes one argument of 128 KiB at most, its null included: the
  // line one byte short of that, and the line that reaches it.
  const std::string longest = "exit 0 " + std::string(128 * 1024 - 1 - 7, 'x');
  for (const std::string& line :
       {std::string("exit 0"), longest, longest + "x", "exit 0 " + std::string(200 * 1024, 'x')}) {
    std::string asked_processor;
    const Status asked = platform().may_start(line, &asked_processor);
    EXPECT_FALSE(asked_processor.empty()) << line.size();
    if (!world().takes_locks_and_starts() || !world().can_fail_to_start()) continue;
    const Ended ended = start_and_wait(world(), line);
    EXPECT_EQ(asked.is_ok(), ended.started.is_ok()) << line.size() << ": " << asked.reason();
    if (!asked.is_ok()) {
      EXPECT_EQ(asked.reason(), ended.started.reason());
      EXPECT_EQ(asked_processor, ended.processor);
    }
  }
}

TEST_P(PlatformContract, TheOwnPathNamesTheProgram) {
  const std::string own = own_path_of(platform().program_facts(world().self()));
  FileInfo info;
  ASSERT_TRUE(platform().inspect(own, &info).is_ok()) << own;
  EXPECT_EQ(info.kind, Kind::regular) << own;
  EXPECT_TRUE(info.id == platform().program_id()) << own;

  // A name that is not the running program is not taken for it.
  world().write("impostor", "");
  EXPECT_EQ(own_path_of(platform().program_facts(world().path("impostor"))), own);
  EXPECT_EQ(own_path_of(platform().program_facts(world().path("nothing here"))), own);
}

INSTANTIATE_TEST_SUITE_P(Fake, PlatformContract,
                         ::testing::Values(WorldKind{
                             "fake", [] { return std::unique_ptr<World>(new FakeWorld); }}));
INSTANTIATE_TEST_SUITE_P(StandIn, PlatformContract,
                         ::testing::Values(WorldKind{
                             "stand_in", [] { return std::unique_ptr<World>(new StandInWorld); }}));
INSTANTIATE_TEST_SUITE_P(System, PlatformContract,
                         ::testing::Values(WorldKind{
                             "system", [] { return std::unique_ptr<World>(new SystemWorld); }}));

}  // namespace
}  // namespace weekrun
