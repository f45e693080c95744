#include "launch/command_launcher.h"

#include "common/halt_text.h"

namespace weekrun {

Verdict launch_command(Platform& platform, const std::string& command_line,
                       std::unique_ptr<RunningCommand>& command) {
  // What this program printed must come before the command's own output,
  // also in a log file or a pipe.
  platform.flush();
  std::string processor;
  const Status started = platform.start_command(command_line, processor, command);
  if (started.is_ok()) return Verdict::go_on();
  return Verdict::failed(halt_text("start the command processor " + processor, started));
}

}  // namespace weekrun
