// The platform on Windows: the output and the command's start.
#include "platform/windows/windows_platform.h"

#include <algorithm>

#include "common/exit_status.h"
#include "common/text.h"
#include "platform/system_platform.h"

namespace weekrun {

namespace {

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

}  // namespace

WindowsPlatform::WindowsPlatform() {
  traits_.separators = "\\/";
  traits_.names_ignore_case = true;
  traits_.line_end = "\r\n";
  traits_.cmd_processor = true;
  traits_.user = account_.number();
}

WindowsPlatform::~WindowsPlatform() { flush(); }

void WindowsPlatform::print(std::string_view text) { output_.append(text); }

void WindowsPlatform::flush() {
  if (output_.empty()) return;
  const std::string text = with_crlf_line_ends(output_);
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

// cmd.exe and its search of the line are not judged beforehand: only the
// length that no start can pass.
Status WindowsPlatform::may_start(const std::string& command_line, std::string* processor) {
  const std::wstring arguments = L" /s /c \"" + widen(command_line) + L"\"";
  wchar_t comspec[MAX_PATH * 4];
  const DWORD length = GetEnvironmentVariableW(L"COMSPEC", comspec, MAX_PATH * 4);
  const bool named = length > 0 && length < MAX_PATH * 4;
  *processor = named ? narrow(comspec) : "cmd.exe";
  // A start past the length tries COMSPEC and then cmd.exe, whose name it
  // gives back.
  if ((named ? length + 2 : 7) + arguments.size() < 32767) return Status::ok();
  *processor = "cmd.exe";
  return failure(ERROR_FILENAME_EXCED_RANGE);
}

Status WindowsPlatform::start_command(const std::string& command_line, const GiveBack&,
                                      std::string* processor,
                                      std::unique_ptr<RunningCommand>* command) {
  const std::wstring arguments = L" /s /c \"" + widen(command_line) + L"\"";
  wchar_t comspec[MAX_PATH * 4];
  const DWORD length = GetEnvironmentVariableW(L"COMSPEC", comspec, MAX_PATH * 4);
  if (length > 0 && length < MAX_PATH * 4) {
    *processor = narrow(comspec);
    if (start(comspec, L"\"" + std::wstring(comspec) + L"\"" + arguments, command)) {
      return Status::ok();
    }
  }
  *processor = "cmd.exe";
  if (start(nullptr, L"cmd.exe" + arguments, command)) return Status::ok();
  return failure(GetLastError());
}

bool WindowsPlatform::start(const wchar_t* processor, std::wstring line,
                            std::unique_ptr<RunningCommand>* command) {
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
  *command = std::make_unique<WindowsCommand>(UniqueHandle(process.hProcess));
  return true;
}

std::unique_ptr<Platform> make_system_platform() { return std::make_unique<WindowsPlatform>(); }

}  // namespace weekrun
