/*
 * Builds the halt message by concatenation; the Status overload reduces its status to one detail
 * string, with the file in front when there is one, and delegates.
 */
#include "common/halt_text.h"

namespace weekrun {

std::string halt_text(std::string_view what, std::string_view detail) {
  std::string text = "\n\n    Cannot ";
  text += what;
  text += ": ";
  text += detail;
  text += ".  Program WEEKRUN halted. \n\n";
  return text;
}

std::string halt_text(std::string_view what, const Status& status) {
  if (status.file().empty()) return halt_text(what, status.reason());
  return halt_text(what, status.file() + ": " + status.reason());
}

}  // namespace weekrun
