#include "conditions/day_filter.h"

namespace weekrun {
namespace {

struct Weekday {
  const char* day;
  const char* not_today;
};

constexpr Weekday kWeekdays[] = {
    {"mon", "\nNot Monday, continue normal boot\n\n"},
    {"tue", "\nNot Tuesday, continue normal boot\n\n"},
    {"wed", "\nNot Wednesday, continue normal boot\n\n"},
    {"thu", "\nNot Thursday, continue normal boot\n\n"},
    {"fri", "\nNot Friday, continue normal boot\n\n"},
    {"sat", "\nNot Saturday, continue normal boot\n\n"},
    {"sun", "\nNot Sunday, continue normal boot\n\n"},
};

}  // namespace

Verdict check_day(const std::string& day, const std::string& today) {
  if (day == "all" || day == "any") return Verdict::go_on();
  for (const Weekday& weekday : kWeekdays) {
    if (day != weekday.day) continue;
    if (day == today) return Verdict::go_on();
    return Verdict::not_due(weekday.not_today);
  }
  return Verdict::rejected(
      "\n\n Invalid day parameter.  Valid parameters are:"
      "\n ALL, ANY, MON, TUE, WED, THU, FRI, SAT, SUN \n\n");
}

}  // namespace weekrun
