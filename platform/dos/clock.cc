// The platform on DOS: the clock.
#include "platform/dos/dos_platform.h"

namespace weekrun {

using dos::Registers;

Status DosPlatform::read_clock(LocalTime* now) {
  Registers date, time, again;
  do {
    date.ax = 0x2a00;
    dos::int21(date);
    time.ax = 0x2c00;
    dos::int21(time);
    again.ax = 0x2a00;
    dos::int21(again);
  } while (again.dx != date.dx);
  now->year = date.cx;
  now->month = date.dx >> 8;
  // DX packs the month in its high byte and the day in its low one: 0x0603 is 3 June. A new year
  // changes both, so comparing DX is enough above.
  now->day = date.dx & 0xff;
  now->weekday = date.ax & 0xff;
  now->hour = time.cx >> 8;
  now->minute = time.cx & 0xff;
  now->second = time.dx >> 8;
  return Status::ok();
}

}  // namespace weekrun
