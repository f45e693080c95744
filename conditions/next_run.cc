#include "conditions/next_run.h"

#include "common/calendar.h"
#include "common/clock_snapshot.h"
#include "conditions/recorded_run.h"

namespace weekrun {
namespace {

// Every weekday and every minute of a day come round within a week.
constexpr int kMinutesLookedAt = 8 * 24 * 60;

}  // namespace

long minutes_between(const LocalTime& from, const LocalTime& to) {
  const auto minutes = [](const LocalTime& t) {
    return (day_count(t.year, t.month, t.day) * 24 + t.hour) * 60 + t.minute;
  };
  return minutes(to) - minutes(from);
}

LocalTime minute_after(LocalTime t) {
  t.second = 0;
  t.summer_time = -1;  // the clock's word was for `t`
  if (++t.minute < 60) return t;
  t.minute = 0;
  if (++t.hour < 24) return t;
  t.hour = 0;
  t.weekday = (t.weekday + 1) % 7;
  if (++t.day <= days_in_month(t.month, t.year)) return t;
  t.day = 1;
  if (++t.month <= 12) return t;
  t.month = 1;
  ++t.year;
  return t;
}

std::optional<LocalTime> next_run(const JobLine& line, const LocalTime& now,
                                  const DateFields& last_run) {
  if (line.count == BootCount::version) return std::nullopt;
  LocalTime t = now;
  // A once-a-week run recorded later than now (a clock set back) holds
  // until the week after its own.
  const ClockSnapshot today = snapshot_of(now);
  if (line.count == BootCount::once_a_week && is_a_date(last_run) &&
      day_count_of(last_run) > day_count_of(today)) {
    t = midnight_of(last_run);
  }
  for (int i = 0; i < kMinutesLookedAt; ++i) {
    t = minute_after(t);
    if (decide_run(line, snapshot_of(t), last_run).rule == Decision::Rule::run) return t;
  }
  return std::nullopt;
}

}  // namespace weekrun
