// Any argument vector, of any bytes and lengths, through a whole run.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "driver/run.h"
#include "fake_platform.h"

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
  platform.ignore_case = size % 2 == 0;
  const int status = weekrun::run(platform, arguments);
  if (status != 0 && status != 1) __builtin_trap();
  if (!platform.commands.empty() && status != 0) __builtin_trap();
  return 0;
}
