// The platform on DOS, where the program was born: one program at a time, no
// links and no owners, 8.3 names, CR LF text files, and COMSPEC /C for the
// command processor.
#include <cstdint>

#include "dos/dos_calls.h"
#include "dos/plan_layout.h"
#include "platform/dos/dos_errors.h"
#include "platform/dos/dos_plan.h"
#include "platform/dos/dos_programs.h"
#include "platform/dos_and_windows_command_line.h"
#include "platform/system_platform.h"

// The attributes the resident part keeps on a put-back record are the ones
// a replacement keeps.
static_assert((weekrun::kAttributeHidden | weekrun::kAttributeSystem |
               weekrun::kAttributeArchive) == PLAN_KEPT_ATTRIBUTES);

namespace weekrun {
namespace {

using dos::Registers;

constexpr std::uint16_t kDirectory = 0x10;

// Every line end on the console is CR LF.
std::string console_text(std::string_view text) {
  std::string lines;
  for (char c : text) {
    if (c == '\n') lines += '\r';
    lines += c;
  }
  return lines;
}

// A call that the critical-error handler failed reports 83; the extended
// error says what really happened.
std::uint16_t error_of(const Registers& r) {
  if (r.ax != 83) return r.ax;
  Registers extended;
  extended.ax = 0x5900;
  dos::int21(extended);
  return extended.ax;
}

Status failure(const Registers& r) {
  const std::uint16_t code =
      (r.ax & dos::kCriticalError) ? critical_error_code(r.ax & 0xff) : error_of(r);
  if (code == 2 || code == 3) return Status::missing(dos_error_text(code));
  return Status::failed(dos_error_text(code));
}

Registers call(std::uint16_t ax, const char* name, std::uint16_t bx = 0, std::uint16_t cx = 0) {
  Registers r;
  r.ax = ax;
  r.bx = bx;
  r.cx = cx;
  r.dx = dos::offset_of(name);
  dos::int21(r);
  return r;
}

void close_handle(std::uint16_t handle) {
  Registers r;
  r.ax = 0x3e00;
  r.bx = handle;
  dos::int21(r);
}

bool is_device(std::uint16_t handle) {
  Registers r;
  r.ax = 0x4400;
  r.bx = handle;
  dos::int21(r);
  return !r.carry && (r.dx & 0x80);
}

// The value of an environment variable, from the environment's own segment.
std::string environment_variable(const char* name) {
  const std::uint16_t environment = *dos::at_offset<const std::uint16_t>(0x2c);
  std::uint16_t i = 0;
  while (dos::far_byte(environment, i)) {
    std::string entry;
    for (char c; (c = static_cast<char>(dos::far_byte(environment, i))) != 0; ++i) entry += c;
    ++i;
    const std::string prefix = std::string(name) + '=';
    if (entry.compare(0, prefix.size(), prefix) == 0) return entry.substr(prefix.size());
  }
  return {};
}

class DosFile final : public WritableFile {
 public:
  DosFile(std::uint16_t handle, std::string path, std::uint16_t attributes)
      : handle_(handle), path_(std::move(path)), attributes_(attributes) {}
  ~DosFile() override {
    if (open_) close_handle(handle_);
  }
  Status write(std::string_view data) override {
    Registers r;
    r.ax = 0x4000;
    r.bx = handle_;
    r.cx = static_cast<std::uint16_t>(data.size());
    r.dx = dos::offset_of(data.data());
    dos::int21(r);
    if (r.carry) return failure(r);
    if (r.ax != data.size()) return Status::failed(dos_error_text(39));
    return Status::ok();
  }
  // Commit: DOS 3.3 and later write the file's buffers to the disk.
  Status sync() override {
    Registers r;
    r.ax = 0x6800;
    r.bx = handle_;
    dos::int21(r);
    return r.carry ? failure(r) : Status::ok();
  }
  Status close() override {
    open_ = false;
    Registers r;
    r.ax = 0x3e00;
    r.bx = handle_;
    dos::int21(r);
    if (r.carry) return failure(r);
    // Attributes are set on a closed file.
    if (attributes_ != 0) {
      const Registers set = call(0x4301, path_.c_str(), 0, attributes_);
      if (set.carry) return failure(set);
    }
    return Status::ok();
  }

 private:
  std::uint16_t handle_;
  std::string path_;
  std::uint16_t attributes_;
  bool open_ = true;
};

// One program runs at a time: there is nobody to keep out.
class NoLock final : public LockFile {
 public:
  Status try_lock() override { return Status::ok(); }
  Status make_private() override { return Status::ok(); }
  const FileInfo& info() const override { return info_; }

 private:
  FileInfo info_;
};

class DosPlatform final : public Platform {
 public:
  DosPlatform() {
    traits_.separators = "\\/";
    traits_.names_ignore_case = true;
    traits_.name_limit = 12;
    traits_.short_names = true;
    traits_.replaces_in_two_steps = true;
    traits_.line_end = "\r\n";
  }
  ~DosPlatform() override { flush(); }

  void print(std::string_view text) override { output_.append(text); }

  void flush() override {
    const std::string text = console_text(output_);
    output_.clear();
    if (!dos::write(1, text.data(), text.size())) {
      // Nowhere else to say it.
    }
  }

  // The date, the time, and the date again: a run at midnight must not mix
  // one day's date with the next day's time.
  Status read_clock(LocalTime* now) override {
    Registers date, time, again;
    do {
      date.ax = 0x2a00;
      dos::int21(date);
      time.ax = 0x2c00;
      dos::int21(time);
      again.ax = 0x2a00;
      dos::int21(again);
    } while (again.dx != date.dx);
    now->year = date.cx;
    now->month = date.dx >> 8;
    now->day = date.dx & 0xff;
    now->weekday = date.ax & 0xff;
    now->hour = time.cx >> 8;
    now->minute = time.cx & 0xff;
    now->second = time.dx >> 8;
    return Status::ok();
  }

  // The full path that DOS 3 and later leave after the environment.
  // DOS's element 0 is the full path after the environment: its record.
  ProgramFacts program_facts(const std::string& argument_zero) override {
    ProgramFacts facts;
    facts.recorded = argument_zero;
    return facts;
  }
  FileId program_id() override { return {}; }

  // No owners, no links.
  const SystemTraits& traits() const override { return traits_; }

  Status inspect(const std::string& path, FileInfo* info) override {
    *info = FileInfo{};
    const Registers attributes = call(0x4300, path.c_str());
    if (attributes.carry) {
      const Status status = failure(attributes);
      return status.code() == Status::Code::missing ? Status::ok() : status;
    }
    info->attributes = attributes.cx;
    if (attributes.cx & kDirectory) {
      info->kind = FileInfo::Kind::directory;
      return Status::ok();
    }
    // A device answers to any name (NUL, CON, whatever its extension).
    const Registers opened = call(0x3d00, path.c_str());
    if (opened.carry) return failure(opened);
    info->kind = is_device(opened.ax) ? FileInfo::Kind::other : FileInfo::Kind::regular;
    close_handle(opened.ax);
    return Status::ok();
  }

  Status read_file(const std::string& path, std::size_t limit, std::string* content) override {
    content->clear();
    FileInfo info;
    if (Status looked = inspect(path, &info); !looked.is_ok()) return looked;
    if (info.kind == FileInfo::Kind::missing) return Status::missing(dos_error_text(2));
    if (info.kind != FileInfo::Kind::regular) return Status::not_regular();
    const Registers opened = call(0x3d00, path.c_str());
    if (opened.carry) return failure(opened);
    const std::uint16_t handle = opened.ax;
    if (is_device(handle)) {
      close_handle(handle);
      return Status::not_regular();
    }
    content->resize(limit);
    std::size_t got = 0;
    Status status = Status::ok();
    while (got < limit) {
      Registers r;
      r.ax = 0x3f00;
      r.bx = handle;
      r.cx = static_cast<std::uint16_t>(limit - got > 0x4000 ? 0x4000 : limit - got);
      r.dx = dos::offset_of(&(*content)[got]);
      dos::int21(r);
      if (r.carry) {
        status = failure(r);
        break;
      }
      if (r.ax == 0) break;
      got += r.ax;
    }
    close_handle(handle);
    content->resize(got);
    return status;
  }

  // Create new file (DOS 3.0 and later): fails where the name exists.
  Status create_file(const std::string& path, const FileMode& mode,
                     std::unique_ptr<WritableFile>* file) override {
    const Registers created = call(0x5b00, path.c_str(), 0, 0);
    // Never "missing": the name is one to make.
    if (created.carry) return Status::failed(failure(created).reason());
    *file =
        std::make_unique<DosFile>(created.ax, path, static_cast<std::uint16_t>(mode.attributes));
    return Status::ok();
  }

  Status remove_file(const std::string& path) override {
    const Registers removed = call(0x4100, path.c_str());
    return removed.carry ? failure(removed) : Status::ok();
  }

  // DOS cannot rename onto an existing file: the old one goes first. A read-
  // only data file cannot go, and so cannot be written.
  Status rename_file(const std::string& from, const std::string& to) override {
    const Registers attributes = call(0x4300, to.c_str());
    if (!attributes.carry && (attributes.cx & kAttributeReadOnly))
      return Status::failed(dos_error_text(5));
    if (Status removed = remove_file(to);
        !removed.is_ok() && removed.code() != Status::Code::missing) {
      return removed;
    }
    Registers r;
    r.ax = 0x5600;
    r.dx = dos::offset_of(from.c_str());
    r.di = dos::offset_of(to.c_str());
    dos::int21(r);
    return r.carry ? failure(r) : Status::ok();
  }

  Status sync_directory(const std::string&) override { return Status::ok(); }
  // No links: a directory is where it is named.
  Status physical_directory(const std::string& directory, std::string* physical) override {
    *physical = directory;
    return Status::ok();
  }

  // 8.3 names have no spare temporary files to look for.
  Status list_directory(const std::string&, std::vector<std::string>* names) override {
    names->clear();
    return Status::ok();
  }

  // No check runs on DOS, which neither asks these.
  ClockPlace place_on_clock(const LocalTime&) override { return {}; }
  Status find_program(const std::string&, std::string* found) override {
    found->clear();
    return Status::failed("");
  }

  // DOS cannot tell beforehand; a read-only disk shows at the write.
  Status may_access(const std::string&, Access) override { return Status::ok(); }

  Status open_lock(const std::string&, std::unique_ptr<LockFile>* lock) override {
    *lock = std::make_unique<NoLock>();
    return Status::ok();
  }
  void pause(std::chrono::milliseconds) override {}
  // One user, and 8.3 names: the temporary file keeps its fixed name.
  Status random_number(std::uint64_t*) override { return Status::failed({}); }

  // COMSPEC /C and the line, which the command tail limits to 126 characters;
  // where COMSPEC is unset or names no .COM or .EXE that is there,
  // COMMAND.COM along PATH. The
  // EXEC is left to the resident part, which keeps the rest of the program's
  // memory from the command, and so never comes back.
  Status start_command(const std::string& command_line, const GiveBack& give_back,
                       std::string* processor, std::unique_ptr<RunningCommand>*) override {
    *processor = environment_variable("COMSPEC");
    if (!is_dos_program_name(*processor) || !is_file(*processor)) *processor = command_com();
    const std::string arguments = " /C " + command_line;
    // A tail DOS cut (one over 126 characters, from a loader that hands
    // such) lost its end: it is no command line to run. Nothing here uses
    // the default transfer area at 80h, so the tail is still as handed.
    if (arguments.size() > kLongestDosTail ||
        !is_whole_dos_tail(dos::at_offset<const unsigned char>(0x80))) {
      return Status::too_long();
    }

    const HaltFrame& failure = give_back.failure;
    const std::string plan = make_dos_plan(
        {*processor, arguments, give_back.temporary, give_back.path, give_back.content,
         console_text(failure.before + *processor + failure.between), console_text(failure.after),
         dos_error_table(), static_cast<std::uint16_t>(give_back.status)});
    dos::start_resident(plan.data(), static_cast<std::uint16_t>(plan.size()));
  }

 private:
  // A name that a program could be loaded from: it is there, and no directory.
  static bool is_file(const std::string& path) {
    if (path.empty()) return false;
    const Registers found = call(0x4300, path.c_str());
    return !found.carry && !(found.cx & kDirectory);
  }

  // The first COMMAND.COM in the current directory or along PATH.
  static std::string command_com() {
    const std::string path = ".;" + environment_variable("PATH");
    for (std::size_t start = 0; start <= path.size();) {
      std::size_t end = path.find(';', start);
      if (end == std::string::npos) end = path.size();
      std::string candidate = path.substr(start, end - start);
      if (!candidate.empty() && candidate.back() != '\\') candidate += '\\';
      candidate += "COMMAND.COM";
      if (is_file(candidate)) return candidate;
      start = end + 1;
    }
    return "COMMAND.COM";
  }

  SystemTraits traits_;
  std::string output_;
};

}  // namespace

std::unique_ptr<Platform> make_system_platform() { return std::make_unique<DosPlatform>(); }

// The parameters are cut from the command tail as typed, which the program
// segment prefix keeps (length at 80h, text from 81h), by the rule Windows
// shares; the runtime's argument vector gives the own path.
Invocation system_invocation(int argc, char** argv) {
  std::string line = argc > 0 ? argv[0] : "";
  line += ' ';
  const auto* typed = dos::at_offset<const unsigned char>(0x80);
  line.append(reinterpret_cast<const char*>(typed + 1),
              typed[0] <= kLongestDosTail ? typed[0] : kLongestDosTail);
  CutCommandLine cut = cut_dos_and_windows_command_line(line);
  return {std::move(cut.arguments), std::move(cut.command_text)};
}

}  // namespace weekrun
