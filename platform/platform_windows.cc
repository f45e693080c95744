// The platform on Windows: the heir of DOS, where the program's path is
// always full, names ignore case, text files end lines with CR LF, COMSPEC
// names the command processor and a program gets its command line as one
// text.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#define _CRT_RAND_S  // rand_s, before anything includes stdlib.h
#include <stdlib.h>
#include <windows.h>

// After windows.h, which they build on.
#include <aclapi.h>
#include <sddl.h>
#include <shellapi.h>
#include <winioctl.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <optional>

#include "common/verdict.h"
#include "platform/dos_and_windows_command_line.h"
#include "platform/system_platform.h"
#include "platform/unique_handle.h"
#include "platform/windows_rights.h"

namespace weekrun {
namespace {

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

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

Status failure(DWORD error) { return Status::failed(reason_of(error)); }

bool is_missing(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

// The reparse data of a symbolic link or a junction, as the system's
// development headers declare it.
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
bool read_link(const std::wstring& path, std::string& target) {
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
    names += sizeof flags;
  } else if (header.tag != IO_REPARSE_TAG_MOUNT_POINT) {
    return false;
  }
  const std::size_t offset = names + header.substitute_offset;
  if (offset + header.substitute_length > got) return false;
  std::wstring name(header.substitute_length / sizeof(wchar_t), L'\0');
  std::memcpy(&name[0], buffer + offset, header.substitute_length);
  if (!relative && name.rfind(L"\\??\\", 0) == 0) name.erase(0, 4);
  target = narrow(name);
  return true;
}

FileId id_of(HANDLE file) {
  BY_HANDLE_FILE_INFORMATION information;
  if (!GetFileInformationByHandle(file, &information)) return {};
  return {
      information.dwVolumeSerialNumber,
      (static_cast<std::uint64_t>(information.nFileIndexHigh) << 32) | information.nFileIndexLow,
      true};
}

// Owners as the trust rule numbers them: 0 for the system's own accounts,
// as root is elsewhere.
constexpr std::uint64_t kSystemsOwn = 0, kThisAccount = 1, kSomeoneElse = 2;

// The account this program runs as.
class RunningAccount {
 public:
  RunningAccount() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return;
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    buffer_.resize(size);
    if (!GetTokenInformation(token, TokenUser, buffer_.data(), size, &size)) buffer_.clear();
    CloseHandle(token);
    ConvertStringSidToSidW(L"S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464",
                           &trusted_installer_);
    make_new_file_rights();
  }
  ~RunningAccount() {
    if (trusted_installer_) LocalFree(trusted_installer_);
    if (private_rights_) LocalFree(private_rights_);
    if (shared_rights_) LocalFree(shared_rights_);
  }
  RunningAccount(const RunningAccount&) = delete;
  RunningAccount& operator=(const RunningAccount&) = delete;

  Account classify(PSID sid) const {
    if (IsWellKnownSid(sid, WinBuiltinAdministratorsSid) ||
        IsWellKnownSid(sid, WinLocalSystemSid) ||
        (trusted_installer_ && EqualSid(sid, trusted_installer_))) {
      return Account::administrators;
    }
    if (!buffer_.empty() &&
        EqualSid(sid, reinterpret_cast<const TOKEN_USER*>(buffer_.data())->User.Sid)) {
      return Account::this_account;
    }
    return Account::someone_else;
  }
  std::optional<std::uint64_t> number() const {
    if (buffer_.empty()) return std::nullopt;
    return owner_number(classify(reinterpret_cast<const TOKEN_USER*>(buffer_.data())->User.Sid));
  }
  static std::uint64_t owner_number(Account account) {
    return account == Account::administrators ? kSystemsOwn
           : account == Account::this_account ? kThisAccount
                                              : kSomeoneElse;
  }

  // The rights a file this program makes gets instead of its folder's:
  // full control for SYSTEM, Administrators and this account, nothing
  // inherited, and reading for Users unless it is private. A folder's
  // inherited rights may let others write the record or hold its lock.
  // Empty where the account is unknown: the file then gets its folder's.
  // Those rights for a private file; null where the account is unknown.
  PSECURITY_DESCRIPTOR private_rights() const { return private_rights_; }
  SECURITY_ATTRIBUTES* new_file_rights(bool private_file) {
    PSECURITY_DESCRIPTOR chosen = private_file ? private_rights_ : shared_rights_;
    if (!chosen) return nullptr;
    attributes_ = {sizeof attributes_, chosen, FALSE};
    return &attributes_;
  }

 private:
  void make_new_file_rights() {
    if (buffer_.empty()) return;
    wchar_t* sid = nullptr;
    if (!ConvertSidToStringSidW(reinterpret_cast<const TOKEN_USER*>(buffer_.data())->User.Sid,
                                &sid)) {
      return;
    }
    const std::wstring owners = std::wstring(L"D:P(A;;FA;;;SY)(A;;FA;;;BA)(A;;FA;;;") + sid + L")";
    LocalFree(sid);
    const std::wstring shared = owners + L"(A;;FR;;;BU)";
    ConvertStringSecurityDescriptorToSecurityDescriptorW(owners.c_str(), SDDL_REVISION_1,
                                                         &private_rights_, nullptr);
    ConvertStringSecurityDescriptorToSecurityDescriptorW(shared.c_str(), SDDL_REVISION_1,
                                                         &shared_rights_, nullptr);
  }

  std::vector<unsigned char> buffer_;
  PSID trusted_installer_ = nullptr;
  PSECURITY_DESCRIPTOR private_rights_ = nullptr;
  PSECURITY_DESCRIPTOR shared_rights_ = nullptr;
  SECURITY_ATTRIBUTES attributes_ = {};
};

// The owner of an open file or directory, and whether anyone but the
// system's own accounts and this one may change it, from its security
// descriptor. A volume that keeps none (FAT) has no owners, as DOS.
void read_rights(HANDLE handle, bool is_directory, const RunningAccount& account, FileInfo& info) {
  PSID owner = nullptr;
  PACL list = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (GetSecurityInfo(handle, SE_FILE_OBJECT,
                      OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner, nullptr,
                      &list, nullptr, &descriptor) != ERROR_SUCCESS) {
    return;
  }
  if (owner) info.owner = RunningAccount::owner_number(account.classify(owner));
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
      if (!at || *at + sizeof(SID) > header->AceSize) continue;
      PSID sid = const_cast<unsigned char*>(bytes + *at);
      if (!IsValidSid(sid) || *at + GetLengthSid(sid) > header->AceSize) continue;
      if (IsWellKnownSid(sid, WinCreatorOwnerSid)) continue;  // only what others make inside
      allowed.push_back({account.classify(sid), mask, (header->AceFlags & INHERIT_ONLY_ACE) != 0,
                         (header->AceFlags & (OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE)) != 0});
    }
  }
  const Changeable change = changeable(allowed, list != nullptr, is_directory);
  info.writable_by_others = change.by_others;
  info.sticky = change.only_by_adding;
  info.openable_by_others = openable_by_others(allowed, list != nullptr);
  LocalFree(descriptor);
}

// What lies at a name, a link not followed: a disk file, as against a
// directory, a device (NUL, CON) or a pipe.
Status look_at(const std::wstring& path, FileInfo& info, const RunningAccount& account) {
  info = FileInfo{};
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = GetLastError();
    return is_missing(error) ? Status::ok() : failure(error);
  }
  const bool is_directory = attributes & FILE_ATTRIBUTE_DIRECTORY;
  const UniqueHandle file(CreateFileW(path.c_str(), READ_CONTROL, kShareAll, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS,
                                      nullptr));
  if (!file.valid()) return failure(GetLastError());
  read_rights(file.get(), is_directory, account, info);
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
    if (read_link(path, info.link_target)) {
      info.kind = FileInfo::Kind::link;
      return Status::ok();
    }
  }
  if (is_directory) {
    info.kind = FileInfo::Kind::directory;
    return Status::ok();
  }
  if (GetFileType(file.get()) != FILE_TYPE_DISK) {
    info.kind = FileInfo::Kind::other;
    return Status::ok();
  }
  info.kind = FileInfo::Kind::regular;
  info.id = id_of(file.get());
  return Status::ok();
}

class WindowsWritableFile final : public WritableFile {
 public:
  explicit WindowsWritableFile(UniqueHandle file) : file_(std::move(file)) {}
  Status write(std::string_view data) override {
    while (!data.empty()) {
      DWORD written = 0;
      const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(data.size(), 1 << 20));
      if (!WriteFile(file_.get(), data.data(), chunk, &written, nullptr)) {
        return failure(GetLastError());
      }
      if (written == 0) return failure(ERROR_WRITE_FAULT);
      data.remove_prefix(written);
    }
    return Status::ok();
  }
  Status sync() override {
    return FlushFileBuffers(file_.get()) ? Status::ok() : failure(GetLastError());
  }
  Status close() override {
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
  WindowsLockFile(UniqueHandle file, const RunningAccount& account)
      : file_(std::move(file)), account_(account) {
    info_.kind = FileInfo::Kind::regular;
    info_.id = id_of(file_.get());
    read_rights(file_.get(), false, account, info_);
  }
  Status try_lock() override {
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
    if (!SetKernelObjectSecurity(file_.get(),
                                 DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                                 account_.private_rights())) {
      return failure(GetLastError());
    }
    read_rights(file_.get(), false, account_, info_);
    return Status::ok();
  }
  const FileInfo& info() const override { return info_; }

 private:
  UniqueHandle file_;
  const RunningAccount& account_;
  FileInfo info_;
};

class WindowsCommand final : public RunningCommand {
 public:
  explicit WindowsCommand(UniqueHandle process) : process_(std::move(process)) {}
  // A wait or an exit code the system cannot give is no success.
  int wait() override {
    if (WaitForSingleObject(process_.get(), INFINITE) != WAIT_OBJECT_0) return kExitFailed;
    DWORD status = 0;
    if (!GetExitCodeProcess(process_.get(), &status)) return kExitFailed;
    return static_cast<int>(status);
  }

 private:
  UniqueHandle process_;
};

class WindowsPlatform final : public Platform {
 public:
  WindowsPlatform() {
    traits_.separators = "\\/";
    traits_.names_ignore_case = true;
    traits_.line_end = "\r\n";
    traits_.user = account_.number();
  }
  ~WindowsPlatform() override { flush(); }

  void print(std::string_view text) override { output_.append(text); }

  // The console takes wide characters; a file or a pipe gets UTF-8 with the
  // CR LF line ends of a text file, as the C library's text mode gives them.
  // What standard output refuses is lost.
  void flush() override {
    if (output_.empty()) return;
    std::string text;
    for (char c : output_) {
      if (c == '\n') text += '\r';
      text += c;
    }
    output_.clear();
    const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    if (out == nullptr || out == INVALID_HANDLE_VALUE) return;
    DWORD mode;
    if (GetConsoleMode(out, &mode)) {
      const std::wstring wide = widen(text);
      DWORD written;
      WriteConsoleW(out, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
      return;
    }
    const char* data = text.data();
    std::size_t left = text.size();
    while (left > 0) {
      DWORD written = 0;
      if (!WriteFile(out, data, static_cast<DWORD>(std::min<std::size_t>(left, 1 << 20)), &written,
                     nullptr) ||
          written == 0) {
        return;
      }
      data += written;
      left -= written;
    }
  }

  Status read_clock(LocalTime& now) override {
    SYSTEMTIME local;
    GetLocalTime(&local);
    now.year = local.wYear;
    now.month = local.wMonth;
    now.day = local.wDay;
    now.hour = local.wHour;
    now.minute = local.wMinute;
    now.second = local.wSecond;
    now.weekday = local.wDayOfWeek;
    return Status::ok();
  }

  // The time zone's rules are not judged here: every minute is taken as one.
  ClockPlace place_on_clock(const LocalTime&) override { return {}; }
  // cmd.exe's own search (PATHEXT, the current folder first) is not judged.
  Status find_program(const std::string&, std::string& found) override {
    found.clear();
    return Status::failed("not judged on Windows");
  }

  // Windows hands the full path of the executable whatever it was started
  // by: no typed name is asked for.
  ProgramFacts program_facts(const std::string& argument_zero) override {
    ProgramFacts facts;
    const std::wstring path = module_path();
    facts.recorded = path.empty() ? argument_zero : narrow(path);
    facts.running = program_id();
    return facts;
  }

  FileId program_id() override {
    const UniqueHandle file(
        CreateFileW(module_path().c_str(), 0, kShareAll, nullptr, OPEN_EXISTING, 0, nullptr));
    return file.valid() ? id_of(file.get()) : FileId{};
  }

  // Owners are read from security descriptors: the system's own accounts
  // count as root does elsewhere.
  const SystemTraits& traits() const override { return traits_; }

  Status inspect(const std::string& path, FileInfo& info) override {
    return look_at(widen(path), info, account_);
  }

  Status read_file(const std::string& path, std::size_t limit, std::string& content) override {
    content.clear();
    const std::wstring wide = widen(path);
    FileInfo info;
    if (const Status looked = look_at(wide, info, account_); !looked.is_ok()) return looked;
    if (info.kind == FileInfo::Kind::missing) {
      return Status::missing(reason_of(ERROR_FILE_NOT_FOUND));
    }
    if (info.kind != FileInfo::Kind::regular) return Status::not_regular();
    const UniqueHandle file(
        CreateFileW(wide.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!file.valid()) {
      const DWORD error = GetLastError();
      return is_missing(error) ? Status::missing(reason_of(error)) : failure(error);
    }
    if (GetFileType(file.get()) != FILE_TYPE_DISK) return Status::not_regular();
    char buffer[4096];
    while (content.size() < limit) {
      DWORD got = 0;
      const DWORD want = static_cast<DWORD>(std::min(sizeof buffer, limit - content.size()));
      if (!ReadFile(file.get(), buffer, want, &got, nullptr)) return failure(GetLastError());
      if (got == 0) break;
      content.append(buffer, got);
    }
    return Status::ok();
  }

  Status create_file(const std::string& path, const FileMode& mode,
                     std::unique_ptr<WritableFile>& file) override {
    const bool private_file = mode.permissions && (*mode.permissions & 077) == 0;
    UniqueHandle created(
        CreateFileW(widen(path).c_str(), GENERIC_WRITE, 0, account_.new_file_rights(private_file),
                    CREATE_NEW, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!created.valid()) return failure(GetLastError());
    file = std::make_unique<WindowsWritableFile>(std::move(created));
    return Status::ok();
  }

  Status list_directory(const std::string& directory, std::vector<std::string>& names) override {
    names.clear();
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileExW(widen(directory + "\\*").c_str(), FindExInfoBasic,
                                           &found, FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE) {
      const DWORD error = GetLastError();
      if (error == ERROR_FILE_NOT_FOUND) return Status::ok();  // not even "." is there
      return is_missing(error) ? Status::missing(reason_of(error)) : failure(error);
    }
    do {
      const std::wstring_view name = found.cFileName;
      if (name != L"." && name != L"..") names.push_back(narrow(name));
    } while (FindNextFileW(search, &found));
    const DWORD error = GetLastError();
    FindClose(search);
    return error == ERROR_NO_MORE_FILES ? Status::ok() : failure(error);
  }

  Status remove_file(const std::string& path) override {
    if (DeleteFileW(widen(path).c_str())) return Status::ok();
    const DWORD error = GetLastError();
    return is_missing(error) ? Status::missing(reason_of(error)) : failure(error);
  }

  // Write-through: the move is on the disk when it returns.
  Status rename_file(const std::string& from, const std::string& to) override {
    const std::wstring source = widen(from), target = widen(to);
    constexpr DWORD kReplace = MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;
    if (MoveFileExW(source.c_str(), target.c_str(), kReplace)) return Status::ok();
    return failure(GetLastError());
  }

  Status sync_directory(const std::string&) override { return Status::ok(); }
  // Links are read as they are written; a directory is taken as named.
  Status physical_directory(const std::string& directory, std::string& physical) override {
    physical = directory;
    return Status::ok();
  }

  // Telling beforehand would mean judging the token against every access
  // list on the way; the run reports what it meets.
  Status may_access(const std::string&, Access) override { return Status::ok(); }

  Status open_lock(const std::string& path, std::unique_ptr<LockFile>& lock) override {
    const DWORD attributes = GetFileAttributesW(widen(path).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))) {
      return Status::not_regular();
    }
    // With the right to make it private where this account has it (its
    // owner, an administrator); else only to read and lock it.
    const auto open = [&](DWORD rights) {
      return UniqueHandle(
          CreateFileW(widen(path).c_str(), rights, kShareAll, account_.new_file_rights(true),
                      OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    };
    UniqueHandle file = open(GENERIC_READ | READ_CONTROL | WRITE_DAC);
    if (!file.valid() && GetLastError() == ERROR_ACCESS_DENIED) {
      file = open(GENERIC_READ | READ_CONTROL);
    }
    if (!file.valid()) return failure(GetLastError());
    if (GetFileType(file.get()) != FILE_TYPE_DISK) return Status::not_regular();
    lock = std::make_unique<WindowsLockFile>(std::move(file), account_);
    return Status::ok();
  }

  bool random_number(std::uint64_t& number) override {
    unsigned int high = 0, low = 0;
    if (rand_s(&high) != 0 || rand_s(&low) != 0) return false;
    number = (static_cast<std::uint64_t>(high) << 32) | low;
    return true;
  }

  void pause(std::chrono::milliseconds how_long) override {
    Sleep(static_cast<DWORD>(how_long.count()));
  }

  // COMSPEC, or cmd.exe when it is unset or cannot be started, with "/s /c"
  // and the command line in one outer pair of quotes: cmd.exe takes those
  // away and runs the rest exactly as typed.
  // A failed start comes back: the caller gives the day back itself.
  Status start_command(const std::string& command_line, const GiveBack&, std::string& processor,
                       std::unique_ptr<RunningCommand>& command) override {
    const std::wstring arguments = L" /s /c \"" + widen(command_line) + L"\"";
    wchar_t comspec[MAX_PATH * 4];
    const DWORD length = GetEnvironmentVariableW(L"COMSPEC", comspec, MAX_PATH * 4);
    if (length > 0 && length < MAX_PATH * 4) {
      processor = narrow(comspec);
      if (start(comspec, L"\"" + std::wstring(comspec) + L"\"" + arguments, command)) {
        return Status::ok();
      }
    }
    processor = "cmd.exe";
    if (start(nullptr, L"cmd.exe" + arguments, command)) return Status::ok();
    return failure(GetLastError());
  }

 private:
  static std::wstring module_path() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
      const DWORD length = GetModuleFileNameW(nullptr, &path[0], static_cast<DWORD>(path.size()));
      if (length == 0) return {};
      if (length < path.size()) {
        path.resize(length);
        return path;
      }
      path.resize(path.size() * 2);
    }
  }

  // `processor` null: the first word of the line, searched as the system searches.
  static bool start(const wchar_t* processor, std::wstring line,
                    std::unique_ptr<RunningCommand>& command) {
    // Windows takes at most 32,767 characters with the closing null; Wine
    // takes more, so the limit is kept here for both to behave alike.
    if (line.size() >= 32767) {
      SetLastError(ERROR_FILENAME_EXCED_RANGE);
      return false;
    }
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(processor, &line[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                        &process)) {
      return false;
    }
    CloseHandle(process.hThread);
    command = std::make_unique<WindowsCommand>(UniqueHandle(process.hProcess));
    return true;
  }

  RunningAccount account_;
  SystemTraits traits_;
  std::string output_;
};

}  // namespace

std::unique_ptr<Platform> make_system_platform() { return std::make_unique<WindowsPlatform>(); }

// The program's own command line, cut by the system's rules, and the
// command's part of it as typed.
Invocation system_invocation(int, char**) {
  CutCommandLine cut = cut_dos_and_windows_command_line(narrow(GetCommandLineW()));
  return {std::move(cut.arguments), std::move(cut.command_text)};
}

}  // namespace weekrun
