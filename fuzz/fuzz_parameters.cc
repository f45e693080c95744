// Any argument vector, or any Windows command line, of any bytes and
// lengths, through a whole run.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "driver/run.h"
#include "fake_platform.h"
#include "platform/dos_and_windows_command_line.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Arguments are separated by NUL bytes, as in a real argument vector.
  std::vector<std::string> arguments{"/opt/boot/WEEKRUN.EXE"};
  std::string current;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      arguments.push_back(current);
      current.clear();
    } else {
      current += static_cast<char>(data[i]);
    }
  }
  arguments.push_back(current);

  weekrun::testing::FakePlatform platform;
  platform.files["/opt/boot/WEEKRUN.DAT"] = "fri\n31\nmay\n17\n02\n1991\n";
  weekrun::Invocation invocation{arguments, std::nullopt};
  if (size % 2 == 0) {
    // As Windows and DOS hand it over: one text, cut by their rule.
    platform.ignore_case = true;
    weekrun::CutCommandLine cut = weekrun::cut_dos_and_windows_command_line(
        std::string(reinterpret_cast<const char*>(data), size));
    invocation = {std::move(cut.arguments), std::move(cut.command_text)};
  }
  const int status = weekrun::run(platform, invocation);
  // Nothing launched: stopped (1), the processor could not start (255), or a
  // question answered (0 for --check of a valid line and --version), which
  // touches nothing.
  // --version and --help alone; --check with whatever follows.
  const std::vector<std::string>& words = invocation.arguments;
  const bool asked = (words.size() > 1 && words[1] == "--check") ||
                     (words.size() == 2 && (words[1] == "--version" || words[1] == "--help"));
  if (platform.commands.empty() && status != 1 && status != 255 && !(asked && status == 0)) {
    __builtin_trap();
  }
  if (asked && (platform.writes != 0 || !platform.lock_opens.empty())) __builtin_trap();
  if (platform.commands.size() > 1) __builtin_trap();
  // A failure that launched nothing (a mistyped line among them) counts no
  // boot.
  if (status == 255 && platform.commands.empty() &&
      platform.files["/opt/boot/WEEKRUN.DAT"] != "fri\n31\nmay\n17\n02\n1991\n") {
    __builtin_trap();
  }
  return 0;
}
