#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/halt_frame.h"
#include "common/local_time.h"
#include "common/status.h"
#include "platform/console.h"

namespace weekrun {

// Where a local minute lies on a system's clock.
struct ClockPlace {
  bool exists = true;  // false for a minute the clock skips
  std::string zone;    // its abbreviation (CET, CEST), where the system gives one
  int utc_offset = 0;  // minutes east of UTC, where the system gives them
};

// What a system is like, read once: everything the core must know to make
// names and judge files on it.
struct SystemTraits {
  std::string separators = "/";    // the characters that separate directories in a path
  bool names_ignore_case = false;  // two names that differ only in case are one file
  std::size_t name_limit = 255;    // the longest name one directory entry may have
  bool short_names = false;        // 8.3 names: eight characters, a dot, three
  // rename_file deletes the old file before it renames the new one (DOS): a
  // power cut between the two leaves only the new file, under its own name.
  bool replaces_in_two_steps = false;
  std::string line_end = "\n";  // of the system's text files
  // The command processor is cmd.exe (or COMMAND.COM), not sh: its syntax,
  // its own commands and its search for a program.
  bool cmd_processor = false;
  // The account this program runs as, numbered as FileInfo's owners are;
  // empty where files have no owners.
  std::optional<std::uint64_t> user;
};

// DOS's and Windows's file attribute bits.
constexpr std::uint32_t kAttributeReadOnly = 0x01;
constexpr std::uint32_t kAttributeHidden = 0x02;
constexpr std::uint32_t kAttributeSystem = 0x04;
constexpr std::uint32_t kAttributeArchive = 0x20;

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
  std::optional<std::uint64_t> owner;        // of the name itself; empty where none are kept
  std::optional<std::uint32_t> permissions;  // the 07777 bits, where the system has them
  std::uint32_t attributes = 0;              // DOS's attribute bits, where it has them
  bool writable_by_others = false;           // by its group or by everyone
  bool openable_by_others = false;           // for more than a look: a lock they could hold
  bool sticky = false;                       // a directory whose entries only their owners may move
  FileId id;
  std::optional<std::uint64_t> names;  // its hard links, where the system counts them
  std::string link_target;             // a link's content, as written
};

// What may_access asks of a name: whether the call that does it would work.
enum class Access {
  read,                // open the file for reading (read_file, open_lock of one there)
  create,              // make a new file of a few bytes at the name, nothing standing there
  remove,              // remove the name (remove_file)
  rename_onto,         // rename another file of its directory onto the name (rename_file)
  change_permissions,  // set the file's mode or access list (LockFile::make_private)
};

// A process that holds a lock, as the system's table of locks names it.
struct LockHolder {
  std::uint32_t process = 0;  // its id
  std::string program;        // its name, where the system gives one
};

// The facts of the running program, as the system gives them.
struct ProgramFacts {
  std::string typed;     // element 0 made absolute as the system would start it; empty if none
  FileId typed_id;       // the file that name reaches now
  std::string recorded;  // the system's own record of the running program's name; empty if none
  FileId running;        // as program_id gives it
};

// What a new file gets besides its content.
struct FileMode {
  std::optional<std::uint32_t> permissions;  // the 0777 bits; the system's usual ones if empty
  std::uint32_t attributes = 0;              // hidden, system, archive, where the system has them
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
  // Takes the lock without waiting: ok, or busy while another holds it.
  [[nodiscard]] virtual Status try_lock() = 0;
  // Makes the file its owner's alone (its mode, or its access list), through
  // this open handle, so that nobody can open it from now on; info() then
  // shows it as it is. Whoever opened it before keeps their handle.
  [[nodiscard]] virtual Status make_private() = 0;
  // The open file as inspect would show it: its owner, permissions and id.
  virtual const FileInfo& info() const = 0;
};

// What puts the data file back and says why, should the command processor
// not start: prepared before the start for a system that cannot come back
// to do it (see start_command). Only DOS uses it; a system that comes back
// from a failed start (Linux, Windows, the fake) ignores it, and the run
// gives the day back itself, through the same replacement.
struct PutBack {
  std::string path;       // the file to put `content` back into, the way a
  std::string temporary;  // replacement does, through this temporary file
  std::string content;
};
struct GiveBack {
  PutBack record;
  // The line to print: the processor's name goes after `failure.before`,
  // the system's reason after `failure.between`.
  HaltFrame failure;
  int status = 0;  // the exit status then
};

// A command that has started beside this program. Destroying it does not
// stop it.
class RunningCommand {
 public:
  virtual ~RunningCommand() = default;
  // Waits for the command to end and gives its exit status, whatever its
  // value; 255 when the system cannot say.
  virtual int wait() = 0;
};

// Everything the program needs from the operating system: system work only,
// no waits of its own, no texts for the user. One implementation per
// system, and a fake for the tests. What a call gives back besides its
// Status goes through a pointer, so that a call site shows what it writes.
class Platform : public Console {
 public:
  // Output is buffered; flush before handing over to another program. A
  // standard output that cannot take it loses it, and nothing else happens.
  virtual void flush() = 0;

  [[nodiscard]] virtual Status read_clock(LocalTime* now) = 0;
  // Where the minute `t` names (its date, hour and minute) lies on this
  // system's clock: whether it comes at all (a change to summer time skips
  // some), and in which zone.
  virtual ClockPlace place_on_clock(const LocalTime& t) = 0;
  // The program a command processor would start for a command's first
  // word, found as it finds one (along PATH for a bare name): ok with its
  // path, missing where there is none, not_regular where a path names a
  // directory, denied where it names a file the caller may not execute,
  // failed where this system cannot say.
  [[nodiscard]] virtual Status find_program(const std::string& name, std::string* found) = 0;

  // What the system says of the running program, given the element 0 of
  // the argument vector it was started with; the core decides from it
  // which name is the program's own (record/own_path.h).
  virtual ProgramFacts program_facts(const std::string& argument_zero) = 0;
  // The file of the running program; where that was replaced on disk since
  // it started, the file now at its name.
  virtual FileId program_id() = 0;

  virtual const SystemTraits& traits() const = 0;

  // What lies at `path`, a link not followed (its own owner and target).
  // Nothing there is no failure: ok, with Kind::missing and the rest empty;
  // a failure is a name the system cannot look at (a directory on the way
  // that cannot be searched). Opens nothing that could act or wait.
  [[nodiscard]] virtual Status inspect(const std::string& path, FileInfo* info) = 0;

  // Reads no more than `limit` bytes from the start of a regular file. A
  // link is not followed, and the open never waits on a device or FIFO.
  [[nodiscard]] virtual Status read_file(const std::string& path, std::size_t limit,
                                         std::string* content) = 0;

  // Creates a new file; fails when the name exists, a link included. It gets
  // exactly the mode's permissions, whatever the umask; without them the
  // system's usual ones under the umask, but always its owner's read and
  // write. Its attributes are set once it is closed.
  [[nodiscard]] virtual Status create_file(const std::string& path, const FileMode& mode,
                                           std::unique_ptr<WritableFile>* file) = 0;
  // The names in a directory, "." and ".." left out, in no set order.
  [[nodiscard]] virtual Status list_directory(const std::string& directory,
                                              std::vector<std::string>* names) = 0;
  // Removes a name (a link itself, never what it points to); missing when
  // there is none.
  [[nodiscard]] virtual Status remove_file(const std::string& path) = 0;
  // Puts `from` in the place of `to`, replacing what was there: in one step,
  // so that `to` always names the old file or the new; where the traits say
  // `replaces_in_two_steps`, by deleting `to` first and then renaming.
  [[nodiscard]] virtual Status rename_file(const std::string& from, const std::string& to) = 0;
  // Makes the directory's entries last through a power cut.
  [[nodiscard]] virtual Status sync_directory(const std::string& directory) = 0;
  // The directory as the system reaches it: absolute, through every link
  // on the way, so that a ".." after it is the one the system takes.
  [[nodiscard]] virtual Status physical_directory(const std::string& directory,
                                                  std::string* physical) = 0;

  // Whether this account could do `access` at `path` now, asked without
  // doing it: ok, or the system's reason, the same a real try would meet
  // (the kernel's access check, a read-only file system, flags that forbid
  // the change, a volume with no room left). ok where the system cannot
  // tell beforehand; the run then meets the failure itself. For a change of
  // permissions on a volume that keeps no modes (FAT), failed; on one where
  // only a try tells (FUSE, network volumes), untold.
  [[nodiscard]] virtual Status may_access(const std::string& path, Access access) = 0;

  // Opens a lock file, creating it readable and writable by its owner alone;
  // follows no link and never waits. not_regular when it is not a file.
  // The lock is on the file, not the name: a file renamed over the name
  // later is another lock.
  [[nodiscard]] virtual Status open_lock(const std::string& path,
                                         std::unique_ptr<LockFile>* lock) = 0;
  // Which other process holds a lock on the file now, from the system's
  // table of held locks, asked without taking one: ok with it, missing
  // where none does, failed where the system keeps no such table.
  [[nodiscard]] virtual Status lock_holder(const FileId& file, LockHolder* holder) = 0;
  virtual void pause(std::chrono::milliseconds how_long) = 0;
  // A number nobody else can predict, for a name nobody else can take;
  // failed where the system has none to give.
  [[nodiscard]] virtual Status random_number(std::uint64_t* number) = 0;

  // Whether start_command would get the command line to the processor now,
  // asked without starting anything: ok, or the reason the start would meet
  // (the processor missing, or not executable for this account; a line past
  // the system's limits), with the processor's name in `processor`. ok
  // where the system cannot tell beforehand.
  [[nodiscard]] virtual Status may_start(const std::string& command_line,
                                         std::string* processor) = 0;

  // Starts one command line through the command processor, whose name is
  // given back in `processor` whether it started or not. A failure comes
  // back with nothing changed. Where the program becomes the command
  // (Linux: the processor replaces this program, with the signal state it
  // inherited), a start that works never comes back: the command's end is
  // this process's end. Where the program gives the command its memory
  // (DOS), a start that got as far as the system's loader never comes back:
  // the program ends with the command's status, or, when the processor could
  // not be loaded, puts `give_back` back, prints its line and ends with its
  // status. Elsewhere (Windows) `command` is the command started beside it.
  [[nodiscard]] virtual Status start_command(const std::string& command_line,
                                             const GiveBack& give_back, std::string* processor,
                                             std::unique_ptr<RunningCommand>* command) = 0;
};

}  // namespace weekrun
