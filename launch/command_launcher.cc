#include "launch/command_launcher.h"

#include "common/halt_text.h"

namespace weekrun {

Verdict start_command(Platform& platform, const std::string& command_line) {
  // What this program printed must come before the command's own output,
  // also in a log file or a pipe.
  platform.flush();
  std::string processor;
  const Status started = platform.start_command(command_line, processor);
  if (started.is_ok()) return Verdict::go_on;
  platform.print(halt_text("start the command processor " + processor, started));
  return Verdict::stop;
}

}  // namespace weekrun
