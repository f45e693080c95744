#include "driver/clock_reading.h"

#include "common/halt_text.h"

namespace weekrun {

Verdict read_local_time(Platform& platform, LocalTime* now) {
  const Status read = platform.read_clock(now);
  if (!read.is_ok()) return Verdict::failed(halt_text("read the computer's clock", read));
  if (!is_in_range(*now)) {
    return Verdict::failed(
        "\n\n    The computer's clock gave a date and time out of range."
        "  Program WEEKRUN halted. \n\n");
  }
  return Verdict::go_on();
}

}  // namespace weekrun
