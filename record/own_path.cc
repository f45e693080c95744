#include "record/own_path.h"

namespace weekrun {

std::string own_path_of(const ProgramFacts& facts) {
  // Element 0 is whatever the starter chose: it counts only where it
  // reaches the running program.
  if (!facts.typed.empty() && facts.typed_id == facts.running) return facts.typed;
  return facts.recorded;
}

}  // namespace weekrun
