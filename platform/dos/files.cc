// The platform on DOS: files, and the lock there is no need of.
#include "platform/dos/dos_errors.h"

#include "platform/dos/dos_platform.h"

namespace weekrun {
namespace {

using dos::Registers;

void close_handle(std::uint16_t handle) {
  Registers r;
  r.ax = 0x3e00;
  r.bx = handle;
  dos::int21(r);
}

// Bit 7 of the device information marks a character device. A handle that DOS cannot describe
// counts as a file.
bool is_device(std::uint16_t handle) {
  Registers r;
  r.ax = 0x4400;
  r.bx = handle;
  dos::int21(r);
  return !r.carry && (r.dx & 0x80);
}

// A newly created file, open for writing. Its attributes wait in the object until close() sets
// them by name, which is why it keeps the path.
class DosFile final : public WritableFile {
 public:
  DosFile(std::uint16_t handle, std::string path, std::uint16_t attributes)
      : handle_(handle), path_(std::move(path)), attributes_(attributes) {}
  // Closes a file given up before close(), for instance after a failed write; its attributes are
  // then not set.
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
    // DOS reports a full disk as a short count with no carry, so the count has to be compared too.
    // 39 is "Disk full" in the table.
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
    // Cleared before the call, so that the destructor does not close the handle a second time even
    // when DOS reports a failure here.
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

// Stands in for a lock: taking it succeeds at once, and its info stays as first constructed.
class NoLock final : public LockFile {
 public:
  Status try_lock() override { return Status::ok(); }
  Status make_private() override { return Status::ok(); }
  const FileInfo& info() const override { return info_; }

 private:
  FileInfo info_;
};

}  // namespace

// A call that the critical-error handler failed reports 83; the extended
// error says what really happened.
static std::uint16_t error_of(const Registers& r) {
  if (r.ax != 83) return r.ax;
  Registers extended;
  extended.ax = 0x5900;
  dos::int21(extended);
  return extended.ax;
}

Status failure(const Registers& r) {
  // An error flagged as critical carries its cause in the low byte: cause 2 becomes 21, "Drive not
  // ready". Such codes start at 19, so they are never taken for a missing file below.
  const std::uint16_t code =
      (r.ax & dos::kCriticalError) ? critical_error_code(r.ax & 0xff) : error_of(r);
  if (code == 2 || code == 3) return Status::missing(dos_error_text(code));
  return Status::failed(dos_error_text(code));
}

Registers call(std::uint16_t ax, const char* name, std::uint16_t bx, std::uint16_t cx) {
  Registers r;
  r.ax = ax;
  r.bx = bx;
  r.cx = cx;
  r.dx = dos::offset_of(name);
  dos::int21(r);
  return r;
}

Status DosPlatform::inspect(const std::string& path, FileInfo* info) {
  *info = FileInfo{};
  const Registers attributes = call(0x4300, path.c_str());
  if (attributes.carry) {
    const Status status = failure(attributes);
    // A missing file is an answer, not a failure: the caller gets ok and the info as reset above,
    // which read_file checks for Kind::missing.
    return status.code() == Status::Code::missing ? Status::ok() : status;
  }
  info->attributes = attributes.cx;
  if (attributes.cx & kDirectory) {
    info->kind = FileInfo::Kind::directory;
    return Status::ok();
  }
  // A device answers to any name (NUL, CON, whatever its extension).
  const Registers opened = call(0x3d00, path.c_str());
  // Only opening tells a device from a file, so a file that cannot be opened for reading fails the
  // whole inspection.
  if (opened.carry) return failure(opened);
  info->kind = is_device(opened.ax) ? FileInfo::Kind::other : FileInfo::Kind::regular;
  close_handle(opened.ax);
  return Status::ok();
}

Status DosPlatform::read_file(const std::string& path, std::size_t limit, std::string* content) {
  content->clear();
  FileInfo info;
  if (Status looked = inspect(path, &info); !looked.is_ok()) return looked;
  if (info.kind == FileInfo::Kind::missing) return Status::missing(dos_error_text(2));
  if (info.kind != FileInfo::Kind::regular) return Status::not_regular();
  const Registers opened = call(0x3d00, path.c_str());
  if (opened.carry) return failure(opened);
  const std::uint16_t handle = opened.ax;
  // Asked again of the very handle to be read, since inspect has closed the one it looked at.
  if (is_device(handle)) {
    close_handle(handle);
    return Status::not_regular();
  }
  // DOS reads straight into the string, so it gets its full size first and is trimmed to what
  // arrived at the end.
  content->resize(limit);
  std::size_t got = 0;
  Status status = Status::ok();
  while (got < limit) {
    Registers r;
    r.ax = 0x3f00;
    r.bx = handle;
    // CX holds 16 bits, so a large read goes in pieces of at most 0x4000 bytes: a limit of 40000
    // takes 16384, 16384 and 7232 if the file is that long.
    r.cx = static_cast<std::uint16_t>(limit - got > 0x4000 ? 0x4000 : limit - got);
    r.dx = dos::offset_of(&(*content)[got]);
    dos::int21(r);
    if (r.carry) {
      status = failure(r);
      break;
    }
    // No carry and no bytes means the end of the file.
    if (r.ax == 0) break;
    got += r.ax;
  }
  close_handle(handle);
  // Also after a failed read, where the content keeps the bytes that came before it.
  content->resize(got);
  return status;
}

Status DosPlatform::create_file(const std::string& path, const FileMode& mode,
                                std::unique_ptr<WritableFile>* file) {
  // Created with no attributes; those of `mode` go to the DosFile, which sets them once the file
  // is closed.
  const Registers created = call(0x5b00, path.c_str(), 0, 0);
  // Never "missing": the name is one to make.
  if (created.carry) return Status::failed(failure(created).reason());
  *file = std::make_unique<DosFile>(created.ax, path, static_cast<std::uint16_t>(mode.attributes));
  return Status::ok();
}

Status DosPlatform::list_directory(const std::string&, std::vector<std::string>* names) {
  names->clear();
  return Status::ok();
}

Status DosPlatform::remove_file(const std::string& path) {
  const Registers removed = call(0x4100, path.c_str());
  return removed.carry ? failure(removed) : Status::ok();
}

Status DosPlatform::rename_file(const std::string& from, const std::string& to) {
  const Registers attributes = call(0x4300, to.c_str());
  if (!attributes.carry && (attributes.cx & kAttributeReadOnly))
    return Status::failed(dos_error_text(5));
  // A target that is not there is nothing to remove. Once it is gone, the content exists only
  // under `from` until the rename succeeds, so `from` must be complete and closed by now.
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

Status DosPlatform::physical_directory(const std::string& directory, std::string* physical) {
  *physical = directory;
  return Status::ok();
}

Status DosPlatform::open_lock(const std::string&, std::unique_ptr<LockFile>* lock) {
  *lock = std::make_unique<NoLock>();
  return Status::ok();
}

}  // namespace weekrun
