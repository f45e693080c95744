#include "launch/command_launcher.h"

namespace weekrun {

int launch_command(Platform& platform, const std::string& command_line) {
  // What this program printed must come before the command's own output,
  // also in a log file or a pipe.
  platform.flush();
  return platform.run_command(command_line);
}

}  // namespace weekrun
