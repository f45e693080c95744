/*
 * Turns a clock reading into a verdict; the caller may use the time only when that verdict goes
 * on.
 */
#include "driver/clock_reading.h"

#include "common/halt_text.h"

namespace weekrun {

Verdict read_local_time(Platform& platform, LocalTime* now) {
  const Status read = platform.read_clock(now);
  if (!read.is_ok()) return halted("read the computer's clock", read);
  // Judged only after a successful read; on this failure `now` still holds the rejected values.
  if (!is_in_range(*now)) {
    return halted_because("The computer's clock gave a date and time out of range");
  }
  return Verdict::go_on();
}

}  // namespace weekrun
