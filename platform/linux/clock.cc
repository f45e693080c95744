// The platform on Linux: the clock and waits.
#include <time.h>

#include <ctime>

#include "platform/linux/linux_platform.h"

namespace weekrun {

Status LinuxPlatform::read_clock(LocalTime* now) {
  // time()'s failure value is also 1969-12-31 23:59:59, a clock like any.
  struct timespec clock;
  if (clock_gettime(CLOCK_REALTIME, &clock) != 0) return failure(errno);
  const std::time_t seconds = clock.tv_sec;
  std::tm local;
  if (!localtime_r(&seconds, &local)) {
    return failure(errno != 0 ? errno : EOVERFLOW);
  }
  now->year = local.tm_year + 1900;
  now->month = local.tm_mon + 1;
  now->day = local.tm_mday;
  now->hour = local.tm_hour;
  now->minute = local.tm_min;
  now->second = local.tm_sec;
  now->weekday = local.tm_wday;
  now->summer_time = local.tm_isdst > 0 ? 1 : local.tm_isdst == 0 ? 0 : -1;
  return Status::ok();
}

// mktime moves a minute that the clock skips to one that exists. A minute
// the clock shows twice is the pass its summer time names; a summer time
// that the minute does not have moves it too, and is then not asked.
ClockPlace LinuxPlatform::place_on_clock(const LocalTime& t) {
  ClockPlace place;
  for (const int summer_time : {t.summer_time, -1}) {
    std::tm asked = {};
    asked.tm_year = t.year - 1900;
    asked.tm_mon = t.month - 1;
    asked.tm_mday = t.day;
    asked.tm_hour = t.hour;
    asked.tm_min = t.minute;
    asked.tm_isdst = summer_time;
    const std::time_t seconds = std::mktime(&asked);
    std::tm local;
    // Where the system cannot place it at all, it counts as a minute that comes.
    if (seconds == static_cast<std::time_t>(-1) || !localtime_r(&seconds, &local)) return place;
    place.exists = local.tm_year == t.year - 1900 && local.tm_mon == t.month - 1 &&
                   local.tm_mday == t.day && local.tm_hour == t.hour && local.tm_min == t.minute;
    place.zone = local.tm_zone ? local.tm_zone : "";
    place.utc_offset = static_cast<int>(local.tm_gmtoff / 60);
    if (place.exists || summer_time == -1) return place;
  }
  return place;
}

void LinuxPlatform::pause(std::chrono::milliseconds how_long) {
  timespec left{static_cast<time_t>(how_long.count() / 1000),
                static_cast<long>(how_long.count() % 1000 * 1000000)};
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

}  // namespace weekrun
