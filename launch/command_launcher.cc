#include "launch/command_launcher.h"

#include "common/halt_text.h"

namespace weekrun {
namespace {

std::string starting(std::string_view processor) {
  std::string what = "start the command processor ";
  what += processor;
  return what;
}

}  // namespace

Verdict launch_command(Platform& platform, const std::string& command_line, const PutBack& put_back,
                       std::unique_ptr<RunningCommand>* command) {
  // What this program printed must come before the command's own output,
  // also in a log file or a pipe.
  platform.flush();
  const GiveBack give_back{put_back, halt_frame(starting("")), kExitFailed};
  std::string processor;
  const Status started = platform.start_command(command_line, give_back, &processor, command);
  if (started.is_ok()) return Verdict::go_on();
  return start_failure(processor, started);
}

Verdict start_failure(std::string_view processor, const Status& why) {
  if (why.code() == Status::Code::too_long) {
    return halted(starting(processor), "the command line is too long");
  }
  return halted(starting(processor), why);
}

}  // namespace weekrun
