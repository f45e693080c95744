// Any data file content through the load and the conditions.
#include <cstddef>
#include <cstdint>
#include <string>

#include "driver/run.h"
#include "fake_platform.h"
#include "record/boot_record.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string content(reinterpret_cast<const char*>(data), size);

  const weekrun::BootRecord parsed = weekrun::parse_boot_record(content);
  for (const std::string* field : {&parsed.day_name, &parsed.date, &parsed.month, &parsed.hour,
                                   &parsed.minute, &parsed.year}) {
    if (field->size() > weekrun::kTokenBound) __builtin_trap();
  }

  // Inside the range the run loads and writes nothing.
  weekrun::testing::FakePlatform platform;
  platform.clock = {1991, 6, 3, 10, 20, 0, 1};
  platform.files["/opt/boot/WEEKRUN.DAT"] = content;
  platform.files["/opt/boot/WEEKRUN.EXE"] = "";
  (void)weekrun::run(platform,
                     {{"/opt/boot/WEEKRUN.EXE", "mon", "1", "/n0900-1400", "x"}, std::nullopt});
  // Booted earlier today leaves today's record; otherwise the run was inside
  // the range and must have left the file byte for byte.
  const std::string today = "mon\n03\njun\n10\n20\n1991\n";
  const std::string& written = platform.files["/opt/boot/WEEKRUN.DAT"];
  if (written != today && written != content) __builtin_trap();
  if (!platform.commands.empty()) __builtin_trap();
  return 0;
}
