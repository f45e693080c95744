#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "common/exit_status.h"

namespace weekrun {

// What a step of the run decides: go on to the next step, or stop with the
// texts to print and the kind of stop. A step prints nothing itself.
class [[nodiscard]] Verdict {
 public:
  enum class Outcome {
    go_on,
    stopped,  // the command is not due now: not the day, booted earlier, inside the
              // range, the clock's year, the version query; status 1
    failed,   // a mistyped line, or WEEKRUN could not do its own work: status 255
  };

  static Verdict go_on(std::string notice = {}) { return {Outcome::go_on, std::move(notice)}; }
  static Verdict stopped(std::string text) { return {Outcome::stopped, std::move(text)}; }
  // `line_start`, `line_size`: where in the text its reason stands on one
  // line, where the text frames it or says more around it.
  static Verdict failed(std::string text, std::size_t line_start = 0,
                        std::size_t line_size = std::string::npos) {
    Verdict v{Outcome::failed, std::move(text)};
    v.line_start_ = line_start;
    v.line_size_ = line_size;
    return v;
  }

  bool goes_on() const { return outcome_ == Outcome::go_on; }
  Outcome outcome() const { return outcome_; }
  // What to print: the reason of a stop, or a notice of a step that goes on.
  const std::string& text() const { return text_; }
  // A failure's reason on one line; the whole text where it has none apart.
  std::string_view line() const { return std::string_view(text_).substr(line_start_, line_size_); }
  // The same verdict, with `notice` printed before its text.
  Verdict after(const std::string& notice) && {
    text_.insert(0, notice);
    line_start_ += notice.size();
    return std::move(*this);
  }
  int exit_status() const { return outcome_ == Outcome::failed ? kExitFailed : kExitStopped; }

 private:
  Verdict(Outcome outcome, std::string text) : outcome_(outcome), text_(std::move(text)) {}

  Outcome outcome_;
  std::string text_;
  std::size_t line_start_ = 0;
  std::size_t line_size_ = std::string::npos;
};

}  // namespace weekrun
