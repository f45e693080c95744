// The platform on Windows: the running program.
#include "platform/windows/windows_platform.h"

#include "platform/dos_and_windows_command_line.h"
#include "platform/system_platform.h"

namespace weekrun {

Status WindowsPlatform::find_program(const std::string&, std::string* found) {
  found->clear();
  return Status::failed("not judged on Windows");
}

ProgramFacts WindowsPlatform::program_facts(const std::string& argument_zero) {
  ProgramFacts facts;
  const std::wstring path = module_path();
  facts.recorded = path.empty() ? argument_zero : narrow(path);
  facts.running = program_id();
  return facts;
}

FileId WindowsPlatform::program_id() {
  const UniqueHandle file(
      CreateFileW(module_path().c_str(), 0, kShareAll, nullptr, OPEN_EXISTING, 0, nullptr));
  return file.valid() ? id_of(file.get()) : FileId{};
}

std::wstring WindowsPlatform::module_path() {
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

// The program's own command line, cut by the system's rules, and the
// command's part of it as typed.
Invocation system_invocation(int, char**) {
  CutCommandLine cut = cut_dos_and_windows_command_line(narrow(GetCommandLineW()));
  return {std::move(cut.arguments), std::move(cut.command_text)};
}

}  // namespace weekrun
