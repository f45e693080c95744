#pragma once

namespace weekrun {

// What a step of the run answers: go on to the next step, or stop (the step
// has already printed why).
enum class Verdict { go_on, stop };

}  // namespace weekrun
