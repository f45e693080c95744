#include "conditions/next_run.h"

#include "common/clock_snapshot.h"

namespace weekrun {
namespace {

// Every weekday and every minute of a day come round within a week.
constexpr int kMinutesLookedAt = 8 * 24 * 60;

bool is_leap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int days_in(int month, int year) {
  constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && is_leap(year) ? 29 : kDays[month - 1];
}

// Days since 1 March of year 0 of the proleptic Gregorian calendar.
long days_of(const LocalTime& t) {
  const long year = t.month <= 2 ? t.year - 1 : t.year;
  const long month = t.month <= 2 ? t.month + 9 : t.month - 3;
  return year * 365 + year / 4 - year / 100 + year / 400 + (153 * month + 2) / 5 + t.day - 1;
}

}  // namespace

long minutes_between(const LocalTime& from, const LocalTime& to) {
  const auto minutes = [](const LocalTime& t) {
    return (days_of(t) * 24 + t.hour) * 60 + t.minute;
  };
  return minutes(to) - minutes(from);
}

LocalTime minute_after(LocalTime t) {
  t.second = 0;
  if (++t.minute < 60) return t;
  t.minute = 0;
  if (++t.hour < 24) return t;
  t.hour = 0;
  t.weekday = (t.weekday + 1) % 7;
  if (++t.day <= days_in(t.month, t.year)) return t;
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
  for (int i = 0; i < kMinutesLookedAt; ++i) {
    t = minute_after(t);
    if (decide_run(line, snapshot_of(t), last_run).rule == Decision::Rule::run) return t;
  }
  return std::nullopt;
}

}  // namespace weekrun
