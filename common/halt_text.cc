#include "common/halt_text.h"

namespace weekrun {

HaltFrame halt_frame(std::string_view what_start) {
  HaltFrame frame{"\n\n    Cannot ", ": ", ".  Program WEEKRUN halted. \n\n"};
  frame.before += what_start;
  return frame;
}

std::string halt_text(std::string_view what, std::string_view detail) {
  HaltFrame frame = halt_frame(what);
  frame.before += frame.between;
  frame.before += detail;
  frame.before += frame.after;
  return frame.before;
}

std::string halt_text(std::string_view what, const Status& status) {
  if (status.file().empty()) return halt_text(what, status.reason());
  return halt_text(what, status.file() + ": " + status.reason());
}

}  // namespace weekrun
