// The platform on Windows: the heir of DOS, where the program's path is
// always full, names ignore case, text files end lines with CR LF, COMSPEC
// names the command processor and a program gets its command line as one
// text.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/system_platform.h"
#include "platform/unique_handle.h"

namespace weekrun {
namespace {

std::wstring widen(std::string_view text) {
  if (text.empty()) return {};
  const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                       nullptr, 0);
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
  std::string reason = length ? narrow(std::wstring_view(buffer, length))
                              : "system error " + std::to_string(error);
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

// Only an administrator can make a symbolic link here, so the system follows
// them; an existing data file that is one is replaced where it points.
std::wstring link_target(const std::wstring& path) {
  const UniqueHandle file(CreateFileW(path.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING, 0,
                                      nullptr));
  if (!file.valid()) return path;
  wchar_t buffer[MAX_PATH * 4];
  const DWORD length =
      GetFinalPathNameByHandleW(file.get(), buffer, MAX_PATH * 4, FILE_NAME_NORMALIZED);
  if (length == 0 || length >= MAX_PATH * 4) return path;
  std::wstring target(buffer, length);
  // Drop the \\?\ prefix of the final path where the plain form says the same.
  if (target.rfind(L"\\\\?\\", 0) == 0 && target.rfind(L"\\\\?\\UNC\\", 0) != 0) {
    target.erase(0, 4);
  }
  return target;
}

// A disk file, as against a directory, a device (NUL, CON) or a pipe.
Status regular_file_kind(const std::wstring& path, FileInfo::Kind& kind) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = GetLastError();
    if (is_missing(error)) {
      kind = FileInfo::Kind::missing;
      return Status::ok();
    }
    return failure(error);
  }
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
    kind = FileInfo::Kind::directory;
    return Status::ok();
  }
  const UniqueHandle file(CreateFileW(path.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) return failure(GetLastError());
  kind = GetFileType(file.get()) == FILE_TYPE_DISK ? FileInfo::Kind::regular
                                                   : FileInfo::Kind::other;
  return Status::ok();
}

class WindowsPlatform final : public Platform {
 public:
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
      if (!WriteFile(out, data, static_cast<DWORD>(std::min<std::size_t>(left, 1 << 20)),
                     &written, nullptr) || written == 0) {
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

  // Windows hands the full path of the executable whatever it was started by.
  std::string own_path(const std::string& argument_zero) override {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
      const DWORD length = GetModuleFileNameW(nullptr, &path[0], static_cast<DWORD>(path.size()));
      if (length == 0) return argument_zero;
      if (length < path.size()) {
        path.resize(length);
        return narrow(path);
      }
      path.resize(path.size() * 2);
    }
  }

  std::uint64_t user() const override { return 0; }
  bool names_ignore_case() const override { return true; }

  Status inspect(const std::string& path, FileInfo& info) override {
    info = FileInfo{};
    return regular_file_kind(widen(path), info.kind);
  }

  Status read_file(const std::string& path, std::size_t limit, std::string& content) override {
    content.clear();
    const std::wstring wide = widen(path);
    FileInfo::Kind kind;
    if (const Status looked = regular_file_kind(wide, kind); !looked.is_ok()) return looked;
    if (kind == FileInfo::Kind::missing) return Status::missing(reason_of(ERROR_FILE_NOT_FOUND));
    if (kind != FileInfo::Kind::regular) return Status::not_regular();
    const UniqueHandle file(CreateFileW(wide.c_str(), GENERIC_READ, kShareAll, nullptr,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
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

  // Temporary file, flushed to the disk, then moved over the data file with
  // write-through: the data file holds the old record or the new one. The
  // temporary file is made anew and exclusively after any leftover is gone.
  Status replace_file(const std::string& path, std::string_view content) override {
    FileInfo::Kind kind;
    if (const Status looked = regular_file_kind(widen(path), kind); !looked.is_ok()) {
      return looked;
    }
    if (kind != FileInfo::Kind::regular && kind != FileInfo::Kind::missing) {
      return Status::not_regular();
    }
    const std::wstring wide = widen(path);
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    const bool linked =
        attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
    const std::wstring target = linked ? link_target(wide) : wide;
    const std::wstring temporary = target + L".tmp";
    if (!DeleteFileW(temporary.c_str())) {
      const DWORD error = GetLastError();
      if (!is_missing(error)) return failure(error).about(narrow(temporary));
    }
    UniqueHandle file(CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!file.valid()) return failure(GetLastError()).about(narrow(temporary));
    DWORD written = 0;
    const bool stored =
        WriteFile(file.get(), content.data(), static_cast<DWORD>(content.size()), &written,
                  nullptr) &&
        written == content.size() && FlushFileBuffers(file.get());
    const DWORD write_error = GetLastError();
    file.reset();
    if (!stored) {
      DeleteFileW(temporary.c_str());
      return failure(write_error).about(narrow(temporary));
    }
    if (!MoveFileExW(temporary.c_str(), target.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      const DWORD error = GetLastError();
      DeleteFileW(temporary.c_str());
      return failure(error);
    }
    return Status::ok();
  }

  // A named mutex per directory: the system releases it when its owner dies,
  // and it leaves no file behind.
  Status lock_directory(const std::string& directory, std::chrono::milliseconds wait) override {
    unlock_directory();
    UniqueHandle mutex(CreateMutexW(nullptr, FALSE, lock_name(widen(directory)).c_str()));
    if (!mutex.valid()) return failure(GetLastError());
    const DWORD waited = WaitForSingleObject(mutex.get(), static_cast<DWORD>(wait.count()));
    if (waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED) {
      lock_ = std::move(mutex);
      return Status::ok();
    }
    if (waited == WAIT_TIMEOUT) return Status::timed_out();
    return failure(GetLastError());
  }

  void unlock_directory() override {
    if (!lock_.valid()) return;
    ReleaseMutex(lock_.get());
    lock_.reset();
  }

  // COMSPEC, or cmd.exe when it is unset or cannot be started, with "/s /c"
  // and the command line in one outer pair of quotes: cmd.exe takes those
  // away and runs the rest exactly as typed.
  Status start_command(const std::string& command_line, std::string& processor) override {
    const std::wstring arguments = L" /s /c \"" + widen(command_line) + L"\"";
    wchar_t comspec[MAX_PATH * 4];
    const DWORD length = GetEnvironmentVariableW(L"COMSPEC", comspec, MAX_PATH * 4);
    if (length > 0 && length < MAX_PATH * 4) {
      processor = narrow(comspec);
      if (start(comspec, L"\"" + std::wstring(comspec) + L"\"" + arguments)) return Status::ok();
    }
    processor = "cmd.exe";
    if (start(nullptr, L"cmd.exe" + arguments)) return Status::ok();
    return failure(GetLastError());
  }

  int wait_for_command() override {
    WaitForSingleObject(process_.get(), INFINITE);
    DWORD status = 0;
    GetExitCodeProcess(process_.get(), &status);
    process_.reset();
    return static_cast<int>(status);
  }

  std::string_view line_end() const override { return "\r\n"; }

 private:
  static std::wstring lock_name(const std::wstring& directory) {
    std::wstring folded = directory;
    CharLowerBuffW(&folded[0], static_cast<DWORD>(folded.size()));
    std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
    for (wchar_t c : folded) hash = (hash ^ static_cast<std::uint16_t>(c)) * 1099511628211ull;
    wchar_t name[64];
    swprintf(name, 64, L"Local\\weekrun-%016llx", static_cast<unsigned long long>(hash));
    return name;
  }

  // `processor` null: the first word of the line, searched as the system searches.
  bool start(const wchar_t* processor, std::wstring command) {
    // Windows takes at most 32,767 characters with the closing null; Wine
    // takes more, so the limit is kept here for both to behave alike.
    if (command.size() >= 32767) {
      SetLastError(ERROR_FILENAME_EXCED_RANGE);
      return false;
    }
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(processor, &command[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                        &startup, &process)) {
      return false;
    }
    CloseHandle(process.hThread);
    process_.reset(process.hProcess);
    return true;
  }

  std::string output_;
  UniqueHandle lock_;
  UniqueHandle process_;
};

}  // namespace

std::unique_ptr<Platform> make_system_platform() { return std::make_unique<WindowsPlatform>(); }

// The program's own command line, whose parameters the core cuts.
Invocation system_invocation(int argc, char** argv) {
  return {std::vector<std::string>(argv, argv + argc), narrow(GetCommandLineW())};
}

}  // namespace weekrun
