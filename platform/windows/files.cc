// The platform on Windows: files, links, locks and their rights.
#include "platform/windows/windows_platform.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace weekrun {

namespace {

// Finds out what lies at a name, and reads, creates, lists, renames, removes and locks files
// through the Windows API. Names come in as UTF-8 and are widened for the system; its error codes
// become statuses with its own message. A look at a name opens a link itself rather than its
// target, reads the rights, then settles the kind; reading a file begins with this look. Writable
// and lock files own their handles, and a lock file also refers to the platform's account, so the
// platform must outlive it.
struct ReparseData {
  ULONG tag;
  USHORT data_length;
  USHORT reserved;
  USHORT substitute_offset;
  USHORT substitute_length;
  USHORT print_offset;
  USHORT print_length;
};
constexpr ULONG kSymbolicLinkRelative = 1;

// What a link or a junction points to, as written; false for another kind
// of reparse point.
bool read_link(const std::wstring& path, std::string* target) {
  // Access 0 asks for no right to the contents and is enough to query the reparse data. The backup
  // flag is needed because a junction is a directory, which cannot be opened without it.
  const UniqueHandle file(CreateFileW(path.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS,
                                      nullptr));
  if (!file.valid()) return false;
  alignas(ULONG) unsigned char buffer[16 * 1024];
  DWORD got = 0;
  if (!DeviceIoControl(file.get(), FSCTL_GET_REPARSE_POINT, nullptr, 0, buffer, sizeof buffer, &got,
                       nullptr) ||
      got < sizeof(ReparseData)) {
    return false;
  }
  ReparseData header;
  std::memcpy(&header, buffer, sizeof header);
  std::size_t names = 8 + 8;  // the header's fields before the name offsets, and those
  bool relative = false;
  if (header.tag == IO_REPARSE_TAG_SYMLINK) {
    ULONG flags;
    std::memcpy(&flags, buffer + names, sizeof flags);
    relative = (flags & kSymbolicLinkRelative) != 0;
    // A symbolic link has four bytes of flags before its names, a junction none: the names begin
    // at byte 20 or at byte 16.
    names += sizeof flags;
  } else if (header.tag != IO_REPARSE_TAG_MOUNT_POINT) {
    return false;
  }
  const std::size_t offset = names + header.substitute_offset;
  // Offset and length are byte counts taken from the data itself, so the name's end is checked
  // against the bytes received before anything is copied.
  if (offset + header.substitute_length > got) return false;
  std::wstring name(header.substitute_length / sizeof(wchar_t), L'\0');
  std::memcpy(&name[0], buffer + offset, header.substitute_length);
  if (!relative && name.rfind(L"\\??\\", 0) == 0) name.erase(0, 4);
  *target = narrow(name);
  return true;
}

class WindowsWritableFile final : public WritableFile {
 public:
  explicit WindowsWritableFile(UniqueHandle file) : file_(std::move(file)) {}
  Status write(std::string_view data) override {
    // A call may take less than it was offered, so the view shrinks by what was written until it
    // is empty. With chunks of at most 1 MiB, 2.5 MiB goes in three calls if each is taken whole.
    while (!data.empty()) {
      DWORD written = 0;
      const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(data.size(), 1 << 20));
      if (!WriteFile(file_.get(), data.data(), chunk, &written, nullptr)) {
        return failure(GetLastError());
      }
      // Success without a byte written would repeat this loop forever, so it counts as a failure.
      if (written == 0) return failure(ERROR_WRITE_FAULT);
      data.remove_prefix(written);
    }
    return Status::ok();
  }
  Status sync() override {
    return FlushFileBuffers(file_.get()) ? Status::ok() : failure(GetLastError());
  }
  Status close() override {
    // The handle is given up first, so that the destructor does not close it again, even when
    // CloseHandle fails.
    const HANDLE handle = file_.release();
    return CloseHandle(handle) ? Status::ok() : failure(GetLastError());
  }

 private:
  UniqueHandle file_;
};

// A byte-range lock on the lock file: the system gives it up when its
// holder ends, however it ends.

class WindowsLockFile final : public LockFile {
 public:
  // The facts are read through the open handle, so they belong to the file that will be locked,
  // whatever its name comes to mean later.
  WindowsLockFile(UniqueHandle file, const RunningAccount& account)
      : file_(std::move(file)), account_(account) {
    info_.kind = FileInfo::Kind::regular;
    read_identity(file_.get(), &info_);
    read_rights(file_.get(), false, account, &info_);
  }
  Status try_lock() override {
    // The zeroed structure puts the locked range at offset 0, and it is one byte long. The byte
    // need not exist, so an empty file can be locked too.
    OVERLAPPED where = {};
    if (LockFileEx(file_.get(), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0,
                   &where)) {
      return Status::ok();
    }
    const DWORD error = GetLastError();
    return error == ERROR_LOCK_VIOLATION ? Status::busy() : failure(error);
  }
  // The access list of a new private file, through this handle: its owner
  // may, and whoever was let change its rights.
  Status make_private() override {
    if (!account_.private_rights()) return failure(ERROR_INVALID_SECURITY_DESCR);
    // The protected flag keeps out entries inherited from the directory. The handle needs
    // WRITE_DAC for this; where open_lock had to do without it, the call fails.
    if (!SetKernelObjectSecurity(file_.get(),
                                 DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                                 account_.private_rights())) {
      return failure(GetLastError());
    }
    // Without this second reading, info() would go on reporting the rights from before the change.
    read_rights(file_.get(), false, account_, &info_);
    return Status::ok();
  }
  const FileInfo& info() const override { return info_; }

 private:
  UniqueHandle file_;
  const RunningAccount& account_;
  FileInfo info_;
};

}  // namespace

// The first call only counts, the second fills. An empty text returns at once because the system
// call treats a length of 0 as an error. With the length given, no closing null is counted.
std::wstring widen(std::string_view text) {
  if (text.empty()) return {};
  const int size =
      MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &wide[0], size);
  return wide;
}

std::string narrow(std::wstring_view text) {
  if (text.empty()) return {};
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &utf8[0], size,
                      nullptr, nullptr);
  return utf8;
}

// The system's own words, without the line end and the full stop that the
// caller's message adds.
std::string reason_of(DWORD error) {
  wchar_t* buffer = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::string reason =
      length ? narrow(std::wstring_view(buffer, length)) : "system error " + std::to_string(error);
  if (buffer) LocalFree(buffer);
  while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' ||
                             reason.back() == '.' || reason.back() == ' ')) {
    reason.pop_back();
  }
  return reason;
}

Status failure(DWORD error) { return Status::failed(reason_of(error)); }

bool is_missing(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

// The reparse data of a symbolic link or a junction, as the system's
// development headers declare it.

FileId id_of(HANDLE file) {
  FileInfo info;
  read_identity(file, &info);
  return info.id;
}

void read_identity(HANDLE file, FileInfo* info) {
  BY_HANDLE_FILE_INFORMATION information;
  if (!GetFileInformationByHandle(file, &information)) return;
  // Volume and 64-bit index together identify the file, whatever name it was opened by. The high
  // half is widened before the shift: high 2 and low 5 give 8,589,934,597.
  info->id = {
      information.dwVolumeSerialNumber,
      (static_cast<std::uint64_t>(information.nFileIndexHigh) << 32) | information.nFileIndexLow,
      true};
  info->names = information.nNumberOfLinks;
}

// Owners as the trust rule numbers them: 0 for the system's own accounts,
// as root is elsewhere.

void read_rights(HANDLE handle, bool is_directory, const RunningAccount& account, FileInfo* info) {
  // Owner and list will point into the descriptor, which the system allocates, so it is freed only
  // after the last use of either.
  PSID owner = nullptr;
  PACL list = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (GetSecurityInfo(handle, SE_FILE_OBJECT,
                      OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner, nullptr,
                      &list, nullptr, &descriptor) != ERROR_SUCCESS) {
    return;
  }
  if (owner) info->owner = RunningAccount::owner_number(account.classify(owner));
  std::vector<AllowedAccess> allowed;
  ACL_SIZE_INFORMATION size = {};
  if (list && GetAclInformation(list, &size, sizeof size, AclSizeInformation)) {
    for (DWORD i = 0; i < size.AceCount; ++i) {
      void* entry = nullptr;
      if (!GetAce(list, i, &entry)) continue;
      const auto* header = static_cast<const ACE_HEADER*>(entry);
      // Every kind of entry that allows counts: callback and object ones too.
      // Nothing is read past the entry's own size.
      const auto* bytes = static_cast<const unsigned char*>(entry);
      DWORD mask = 0, object_flags = 0;
      if (header->AceSize < sizeof(ACE_HEADER) + sizeof mask + sizeof object_flags) continue;
      std::memcpy(&mask, bytes + sizeof(ACE_HEADER), sizeof mask);
      std::memcpy(&object_flags, bytes + sizeof(ACE_HEADER) + sizeof mask, sizeof object_flags);
      const std::optional<std::size_t> at =
          allowing_entry_account_offset(header->AceType, object_flags);
      // No offset means that the entry is passed over. The fixed part of the account must fit
      // before IsValidSid may look at it; only then can its full length be measured against the
      // entry.
      if (!at || *at + sizeof(SID) > header->AceSize) continue;
      PSID sid = const_cast<unsigned char*>(bytes + *at);
      if (!IsValidSid(sid) || *at + GetLengthSid(sid) > header->AceSize) continue;
      if (IsWellKnownSid(sid, WinCreatorOwnerSid)) continue;  // only what others make inside
      allowed.push_back({account.classify(sid), mask, (header->AceFlags & INHERIT_ONLY_ACE) != 0,
                         (header->AceFlags & (OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE)) != 0});
    }
  }
  // A null list and an empty one both leave nothing in allowed but mean opposites: without a list
  // everyone has full access, with an empty one nobody is let in. Hence the separate argument.
  const Changeable change = changeable(allowed, list != nullptr, is_directory);
  info->writable_by_others = change.by_others;
  info->sticky = change.only_by_adding;
  info->openable_by_others = openable_by_others(allowed, list != nullptr);
  LocalFree(descriptor);
}

// What lies at a name, a link not followed: a disk file, as against a
// directory, a device (NUL, CON) or a pipe.
Status look_at(const std::wstring& path, FileInfo* info, const RunningAccount& account) {
  *info = FileInfo{};
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = GetLastError();
    // Nothing at the name is no failure here: the info stays as just reset, and read_file turns
    // that into a missing status.
    return is_missing(error) ? Status::ok() : failure(error);
  }
  const bool is_directory = attributes & FILE_ATTRIBUTE_DIRECTORY;
  // READ_CONTROL is enough for the owner and the access list, so a file can be looked at even if
  // this account may not read its contents.
  const UniqueHandle file(CreateFileW(path.c_str(), READ_CONTROL, kShareAll, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS,
                                      nullptr));
  if (!file.valid()) return failure(GetLastError());
  read_rights(file.get(), is_directory, account, info);
  // This comes before the directory test because a junction is a directory too. A reparse point
  // that read_link does not know is classed by the tests below.
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
    if (read_link(path, &info->link_target)) {
      info->kind = FileInfo::Kind::link;
      return Status::ok();
    }
  }
  if (is_directory) {
    info->kind = FileInfo::Kind::directory;
    return Status::ok();
  }
  if (GetFileType(file.get()) != FILE_TYPE_DISK) {
    info->kind = FileInfo::Kind::other;
    return Status::ok();
  }
  info->kind = FileInfo::Kind::regular;
  read_identity(file.get(), info);
  return Status::ok();
}

Status WindowsPlatform::inspect(const std::string& path, FileInfo* info) {
  return look_at(widen(path), info, account_);
}

Status WindowsPlatform::read_file(const std::string& path, std::size_t limit,
                                  std::string* content) {
  content->clear();
  const std::wstring wide = widen(path);
  FileInfo info;
  if (const Status looked = look_at(wide, &info, account_); !looked.is_ok()) return looked;
  if (info.kind == FileInfo::Kind::missing) {
    return Status::missing(reason_of(ERROR_FILE_NOT_FOUND));
  }
  if (info.kind != FileInfo::Kind::regular) return Status::not_regular();
  const UniqueHandle file(CreateFileW(wide.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT,
                                      nullptr));
  if (!file.valid()) {
    const DWORD error = GetLastError();
    return is_missing(error) ? Status::missing(reason_of(error)) : failure(error);
  }
  if (GetFileType(file.get()) != FILE_TYPE_DISK) return Status::not_regular();
  char buffer[4096];
  while (content->size() < limit) {
    DWORD got = 0;
    // The last request is cut to what the limit leaves: with a limit of 5,000, full reads take
    // 4,096 and then 904 bytes. A longer file ends there with an ok status.
    const DWORD want = static_cast<DWORD>(std::min(sizeof buffer, limit - content->size()));
    if (!ReadFile(file.get(), buffer, want, &got, nullptr)) return failure(GetLastError());
    if (got == 0) break;
    content->append(buffer, got);
  }
  return Status::ok();
}

Status WindowsPlatform::create_file(const std::string& path, const FileMode& mode,
                                    std::unique_ptr<WritableFile>* file) {
  // Private means no bit for group or others: 0600 leaves 0 after the mask, 0644 leaves 044.
  // Without permissions given, the file is not private.
  const bool private_file = mode.permissions && (*mode.permissions & 077) == 0;
  // CREATE_NEW fails if the name is taken, so nothing is overwritten. Share mode 0 keeps others
  // from opening the file until this handle is closed.
  UniqueHandle created(CreateFileW(widen(path).c_str(), GENERIC_WRITE, 0,
                                   account_.new_file_rights(private_file), CREATE_NEW,
                                   FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!created.valid()) return failure(GetLastError());
  *file = std::make_unique<WindowsWritableFile>(std::move(created));
  return Status::ok();
}

Status WindowsPlatform::list_directory(const std::string& directory,
                                       std::vector<std::string>* names) {
  names->clear();
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileExW(widen(directory + "\\*").c_str(), FindExInfoBasic, &found,
                                         FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND) return Status::ok();  // not even "." is there
    return is_missing(error) ? Status::missing(reason_of(error)) : failure(error);
  }
  do {
    const std::wstring_view name = found.cFileName;
    if (name != L"." && name != L"..") names->push_back(narrow(name));
  } while (FindNextFileW(search, &found));
  // Taken before FindClose, which may replace it. The loop ends both after the last entry and on
  // an error, and only this code tells which.
  const DWORD error = GetLastError();
  FindClose(search);
  return error == ERROR_NO_MORE_FILES ? Status::ok() : failure(error);
}

Status WindowsPlatform::remove_file(const std::string& path) {
  if (DeleteFileW(widen(path).c_str())) return Status::ok();
  const DWORD error = GetLastError();
  return is_missing(error) ? Status::missing(reason_of(error)) : failure(error);
}

Status WindowsPlatform::rename_file(const std::string& from, const std::string& to) {
  const std::wstring source = widen(from), target = widen(to);
  // An existing target is replaced, and the call returns only once the move has reached the disk.
  // As copying is not allowed for, a move to another volume fails.
  constexpr DWORD kReplace = MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;
  if (MoveFileExW(source.c_str(), target.c_str(), kReplace)) return Status::ok();
  return failure(GetLastError());
}

// Hands the directory back as given, with no links in it resolved.
Status WindowsPlatform::physical_directory(const std::string& directory, std::string* physical) {
  *physical = directory;
  return Status::ok();
}

Status WindowsPlatform::open_lock(const std::string& path, std::unique_ptr<LockFile>* lock) {
  const DWORD attributes = GetFileAttributesW(widen(path).c_str());
  // The value for a failed query has all bits set, so it must be ruled out before the bits are
  // tested; otherwise a lock file yet to be created would pass for a directory.
  if (attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))) {
    return Status::not_regular();
  }
  // With the right to make it private where this account has it (its
  // owner, an administrator); else only to read and lock it.
  const auto open = [&](DWORD rights) {
    // The rights passed here apply only if the file is created; an existing one keeps its own.
    // Opening takes no lock: that is left to try_lock.
    return UniqueHandle(CreateFileW(widen(path).c_str(), rights, kShareAll,
                                    account_.new_file_rights(true), OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  };
  UniqueHandle file = open(GENERIC_READ | READ_CONTROL | WRITE_DAC);
  if (!file.valid() && GetLastError() == ERROR_ACCESS_DENIED) {
    file = open(GENERIC_READ | READ_CONTROL);
  }
  if (!file.valid()) return failure(GetLastError());
  if (GetFileType(file.get()) != FILE_TYPE_DISK) return Status::not_regular();
  *lock = std::make_unique<WindowsLockFile>(std::move(file), account_);
  return Status::ok();
}

}  // namespace weekrun
