// The platform on Windows: the heir of DOS, where the program's path is
// always full, names ignore case, text files end lines with CR LF and
// COMSPEC names the command processor.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/system_platform.h"

namespace weekrun {
namespace {

constexpr DWORD kLockWaitMilliseconds = 5000;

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

std::wstring directory_of(const std::wstring& path) {
  const std::size_t separator = path.find_last_of(L"\\/");
  return separator == std::wstring::npos ? std::wstring(L".") : path.substr(0, separator);
}

// An existing data file that is a link is replaced where it points.
std::wstring link_target(const std::wstring& path) {
  const HANDLE file = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE |
                                  FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return path;
  wchar_t buffer[MAX_PATH * 4];
  const DWORD length = GetFinalPathNameByHandleW(file, buffer, MAX_PATH * 4, FILE_NAME_NORMALIZED);
  CloseHandle(file);
  if (length == 0 || length >= MAX_PATH * 4) return path;
  std::wstring target(buffer, length);
  // Drop the \\?\ prefix of the final path where the plain form says the same.
  if (target.rfind(L"\\\\?\\", 0) == 0 && target.rfind(L"\\\\?\\UNC\\", 0) != 0) {
    target.erase(0, 4);
  }
  return target;
}

class WindowsPlatform final : public Platform {
 public:
  ~WindowsPlatform() override {
    flush();
    unlock_file();
  }

  void print(std::string_view text) override { output_.append(text); }

  // The console takes wide characters; a file or a pipe gets UTF-8 with the
  // CR LF line ends of a text file, as the C library's text mode gives them.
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

  bool read_clock(LocalTime& now, std::string&) override {
    SYSTEMTIME local;
    GetLocalTime(&local);
    now.year = local.wYear;
    now.month = local.wMonth;
    now.day = local.wDay;
    now.hour = local.wHour;
    now.minute = local.wMinute;
    now.second = local.wSecond;
    now.weekday = local.wDayOfWeek;
    return true;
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

  FileRead read_file(const std::string& path, std::size_t limit) override {
    FileRead result;
    const HANDLE file =
        CreateFileW(widen(path).c_str(), GENERIC_READ,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
      const DWORD error = GetLastError();
      result.status = error == ERROR_FILE_NOT_FOUND ? FileRead::Status::missing
                                                     : FileRead::Status::failed;
      result.reason = reason_of(error);
      return result;
    }
    char buffer[4096];
    while (result.content.size() < limit) {
      DWORD got = 0;
      const DWORD want = static_cast<DWORD>(std::min(sizeof buffer, limit - result.content.size()));
      if (!ReadFile(file, buffer, want, &got, nullptr)) {
        result.reason = reason_of(GetLastError());
        CloseHandle(file);
        return result;
      }
      if (got == 0) break;
      result.content.append(buffer, got);
    }
    CloseHandle(file);
    result.status = FileRead::Status::ok;
    return result;
  }

  // Temporary file, flushed to the disk, then moved over the data file with
  // write-through: the data file holds the old record or the new one. The
  // fixed name lets a run reuse what a killed run left.
  std::string replace_file(const std::string& path, std::string_view content) override {
    const std::wstring target = link_target(widen(path));
    const std::wstring temporary = target + L".tmp";
    const HANDLE file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return reason_of(GetLastError());
    DWORD written = 0;
    const bool stored =
        WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr) &&
        written == content.size() && FlushFileBuffers(file);
    const DWORD write_error = GetLastError();
    CloseHandle(file);
    if (!stored) {
      DeleteFileW(temporary.c_str());
      return reason_of(write_error);
    }
    if (!MoveFileExW(temporary.c_str(), target.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      const DWORD error = GetLastError();
      DeleteFileW(temporary.c_str());
      return reason_of(error);
    }
    return {};
  }

  // A named mutex per directory: the system releases it when its owner dies,
  // and it leaves no file behind.
  std::string lock_file(const std::string& path) override {
    unlock_file();
    const HANDLE mutex = CreateMutexW(nullptr, FALSE, lock_name(widen(path)).c_str());
    if (mutex == nullptr) return reason_of(GetLastError());
    const DWORD waited = WaitForSingleObject(mutex, kLockWaitMilliseconds);
    if (waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED) {
      lock_ = mutex;
      return {};
    }
    const DWORD error = GetLastError();
    CloseHandle(mutex);
    if (waited == WAIT_TIMEOUT) {
      return "another run kept it locked for " + std::to_string(kLockWaitMilliseconds / 1000) +
             " seconds";
    }
    return reason_of(error);
  }

  void unlock_file() override {
    if (lock_ == nullptr) return;
    ReleaseMutex(lock_);
    CloseHandle(lock_);
    lock_ = nullptr;
  }

  // COMSPEC with "/c", as DOS did; cmd.exe when COMSPEC is unset or cannot
  // be started.
  int run_command(const std::string& command_line) override {
    const std::wstring line = widen(command_line);
    wchar_t comspec[MAX_PATH * 4];
    const DWORD length = GetEnvironmentVariableW(L"COMSPEC", comspec, MAX_PATH * 4);
    if (length > 0 && length < MAX_PATH * 4) {
      const int status = start_and_wait(comspec, line);
      if (status != -1) return status;
    }
    return start_and_wait(nullptr, line);
  }

  std::string_view line_end() const override { return "\r\n"; }
  bool names_ignore_case() const override { return true; }

 private:
  static std::wstring lock_name(const std::wstring& data_file) {
    std::wstring directory = directory_of(data_file);
    CharLowerBuffW(&directory[0], static_cast<DWORD>(directory.size()));
    std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
    for (wchar_t c : directory) {
      hash = (hash ^ static_cast<std::uint16_t>(c)) * 1099511628211ull;
    }
    wchar_t name[64];
    swprintf(name, 64, L"Local\\weekrun-%016llx", static_cast<unsigned long long>(hash));
    return name;
  }

  // `processor` null: cmd.exe, searched as the system searches.
  static int start_and_wait(const wchar_t* processor, const std::wstring& line) {
    std::wstring command = processor ? L"\"" + std::wstring(processor) + L"\"" : L"cmd.exe";
    command += L" /c ";
    command += line;
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(processor, &command[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                        &startup, &process)) {
      return -1;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = static_cast<DWORD>(-1);
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<int>(status);
  }

  std::string output_;
  HANDLE lock_ = nullptr;
};

}  // namespace

std::unique_ptr<Platform> make_system_platform() { return std::make_unique<WindowsPlatform>(); }

// The wide command line, so that names outside ASCII arrive whole.
std::vector<std::string> system_arguments(int argc, char** argv) {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) return std::vector<std::string>(argv, argv + argc);
  std::vector<std::string> arguments;
  for (int i = 0; i < count; ++i) arguments.push_back(narrow(wide[i]));
  LocalFree(wide);
  return arguments;
}

}  // namespace weekrun
