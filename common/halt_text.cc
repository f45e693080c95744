/*
 * Assembles the sentence of a halt and passes it to one framing function, which adds the blank
 * lines and tells the verdict where the sentence stands. For a caller that fills the gaps later,
 * the same constants come as separate pieces, so both ways give the same text.
 */
#include "common/halt_text.h"

namespace weekrun {
namespace {

constexpr std::string_view kLead = "\n\n    ";
constexpr std::string_view kCannot = "Cannot ";
constexpr std::string_view kBetween = ": ";
constexpr std::string_view kHalted = ".  Program WEEKRUN halted.";
constexpr std::string_view kTrail = " \n\n";

Verdict framed(std::string_view line) {
  std::string text(kLead);
  text += line;
  text += kTrail;
  // The sentence starts after the 6 characters of kLead; these offsets let line() return it
  // without its frame.
  return Verdict::failed(std::move(text), kLead.size(), line.size());
}

}  // namespace

Verdict halted_because(std::string_view sentence) {
  std::string line(sentence);
  line += kHalted;
  return framed(line);
}

Verdict halted(std::string_view what, std::string_view detail) {
  std::string line(kCannot);
  line += what;
  line += kBetween;
  line += detail;
  line += kHalted;
  return framed(line);
}

Verdict halted(std::string_view what, const Status& status) {
  if (status.file().empty()) return halted(what, status.reason());
  return halted(what, status.file() + ": " + status.reason());
}

HaltFrame halt_frame(std::string_view what_start) {
  HaltFrame frame{std::string(kLead), std::string(kBetween), std::string(kHalted)};
  frame.before += kCannot;
  frame.before += what_start;
  frame.after += kTrail;
  return frame;
}

}  // namespace weekrun
