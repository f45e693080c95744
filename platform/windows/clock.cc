// The platform on Windows: the clock and waits.
#include "platform/windows/windows_platform.h"

namespace weekrun {

// Reads the system's local time into the caller's fields, with Sunday as weekday 0, and blocks the
// calling thread for a wait given in whole milliseconds.
Status WindowsPlatform::read_clock(LocalTime* now) {
  SYSTEMTIME local;
  GetLocalTime(&local);
  now->year = local.wYear;
  now->month = local.wMonth;
  now->day = local.wDay;
  now->hour = local.wHour;
  now->minute = local.wMinute;
  now->second = local.wSecond;
  now->weekday = local.wDayOfWeek;
  return Status::ok();
}

void WindowsPlatform::pause(std::chrono::milliseconds how_long) {
  Sleep(static_cast<DWORD>(how_long.count()));
}

}  // namespace weekrun
