// The platform on Windows: the running program.
#include "platform/windows/windows_platform.h"

#include <vector>

#include "platform/dos_and_windows_command_line.h"
#include "platform/system_platform.h"

namespace weekrun {

namespace {

// Finds the file a command name stands for, and tells which file this program runs from and how it
// was called. The search first gathers candidate paths, then tests them in order, and the first
// hit wins. The program's recorded path and its identity both rest on the same query for the
// running module. Text is wide inside and UTF-8 at the edges.
bool is_file(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Unset, empty and too long values give the fallback: the system returns 0 for the first two and
// at least the buffer's size for the last.
std::wstring variable(const wchar_t* name, const wchar_t* otherwise) {
  wchar_t value[32767];
  const DWORD length = GetEnvironmentVariableW(name, value, 32767);
  return length > 0 && length < 32767 ? std::wstring(value, length) : std::wstring(otherwise);
}

}  // namespace

// As cmd.exe finds a program: a name with a path as typed, otherwise in
// the current directory and then along PATH; a name without an extension
// with each of PATHEXT's.
Status WindowsPlatform::find_program(const std::string& name, std::string* found) {
  found->clear();
  const std::wstring wanted = widen(name);
  std::vector<std::wstring> places;
  if (wanted.find_first_of(L"\\/:") != std::wstring::npos) {
    places.push_back(wanted);
  } else {
    places.push_back(wanted);  // the current directory
    const std::wstring path = variable(L"PATH", L"");
    std::size_t start = 0;
    while (start <= path.size()) {
      std::size_t end = path.find(L';', start);
      if (end == std::wstring::npos) end = path.size();
      std::wstring directory = path.substr(start, end - start);
      if (!directory.empty()) {
        if (directory.back() != L'\\' && directory.back() != L'/') directory += L'\\';
        places.push_back(directory + wanted);
      }
      start = end + 1;
    }
  }
  const std::size_t last = wanted.find_last_of(L"\\/:");
  // Only a dot after the last separator counts: my.dir\tool has no extension, tool.v2 has one.
  const bool has_extension =
      wanted.find(L'.', last == std::wstring::npos ? 0 : last + 1) != std::wstring::npos;
  const std::wstring extensions = variable(L"PATHEXT", L".COM;.EXE;.BAT;.CMD");
  for (const std::wstring& place : places) {
    // A place is tried with all extensions before the next place. A name without a dot is never
    // taken bare, while tool.v2 is also tried as tool.v2.EXE.
    if (has_extension && is_file(place)) {
      *found = narrow(place);
      return Status::ok();
    }
    std::size_t start = 0;
    while (start <= extensions.size()) {
      std::size_t end = extensions.find(L';', start);
      if (end == std::wstring::npos) end = extensions.size();
      const std::wstring extension = extensions.substr(start, end - start);
      if (!extension.empty() && is_file(place + extension)) {
        *found = narrow(place + extension);
        return Status::ok();
      }
      start = end + 1;
    }
  }
  return Status::missing(narrow(L"The system cannot find the file specified"));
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
    // A length equal to the buffer's means the path was cut, so the buffer doubles, from 260 to
    // 520 and on, until the path fits.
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
  // The parameters go unused: the wide command line keeps characters that narrow arguments can
  // lose.
  CutCommandLine cut = cut_dos_and_windows_command_line(narrow(GetCommandLineW()));
  return {std::move(cut.arguments), std::move(cut.command_text)};
}

}  // namespace weekrun
