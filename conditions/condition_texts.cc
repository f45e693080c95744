/*
 * Turns the outcome of the conditions into the verdict that carries its text. A decision to run
 * and a line without fault go on with nothing to print. The other decisions stop with status 1,
 * and faults in the line fail with status 255, so a service manager can tell "not due" from
 * "mistyped".
 */
#include "conditions/condition_texts.h"

#include <string>

#include "common/version.h"

namespace weekrun {

Verdict verdict_of(const Decision& decision) {
  switch (decision.rule) {
    case Decision::Rule::run:
      return Verdict::go_on();
    case Decision::Rule::wrong_day:
      return Verdict::stopped("\nNot " + std::string(decision.weekday) +
                              ", continue normal boot\n\n");
    case Decision::Rule::version:
      return Verdict::stopped("\n\n    This is version " WEEKRUN_VERSION
                              " of WEEKRUN\n\n    Dated 18 June 1991\n");
    case Decision::Rule::booted_earlier:
      return Verdict::stopped("\n\n System booted earlier today.  Boot continuing\n\n");
    case Decision::Rule::ran_this_week:
      return Verdict::stopped("\n\n Command ran earlier this week.  Boot continuing\n\n");
    case Decision::Rule::inside_range:
      return Verdict::stopped("\n\n In restricted time range.  Continue normal boot.\n");
  }
  // Each case above returns, so this is reached only by a value that the switch does not name;
  // such a value goes on like a run.
  return Verdict::go_on();
}

Verdict verdict_of(LineFault fault) {
  switch (fault) {
    case LineFault::none:
      return Verdict::go_on();
    case LineFault::day:
      return Verdict::failed(
          "\n\n Invalid day parameter.  Valid parameters are:"
          "\n ALL, ANY, MON, TUE, WED, THU, FRI, SAT, SUN \n\n");
    case LineFault::number:
      return Verdict::failed("\n\n Invalid num parameter.  Valid parameters are:\n 0 or 1 \n\n");
    // The three faults of the not-time parameter leave the switch here, because they share most of
    // their text, which is put together below.
    default:
      break;
  }
  // Only a badly formed switch gets the first opening; wrong digits and times out of range both
  // speak of the TIME parameter.
  std::string text = fault == LineFault::not_time_switch
                         ? "\n\n Invalid NOT-TIME Switch.  A valid not-time switch must"
                         : "\n\n Invalid TIME parameter.  A valid parameter must";
  text += "\n start with a `/n', followed by two, four digit times";
  // The digits' text differs from the others only by the "kin" of its last line.
  text += fault == LineFault::time_digits ? "\n kin" : "\n in";
  text += " military time, seperated by a dash, eg., `/n0900-1400'\n\n";
  // No line position is given, so the verdict's line() returns this whole text.
  return Verdict::failed(std::move(text));
}

}  // namespace weekrun
