#pragma once

#include <string>
#include <utility>

namespace weekrun {

// What every platform operation reports: done, or why not. The reason is the
// system's own words; the core turns it into the text the user reads.
class [[nodiscard]] Status {
 public:
  enum class Code {
    ok,
    missing,      // no file of that name
    not_regular,  // a directory, device, FIFO or socket where a file was asked for
    busy,         // held by another process just now; asking again may succeed
    too_long,     // more than the system takes in one piece (DOS's command tail)
    denied,       // there, but this account may not do it (a file it may not execute)
    untold,       // asked of a change: only trying tells whether it will be kept
    failed,       // anything else the system refused
  };

  Status() = default;
  static Status ok() { return {}; }
  static Status missing(std::string reason) { return {Code::missing, std::move(reason)}; }
  static Status not_regular() { return {Code::not_regular, "not a regular file"}; }
  static Status busy() { return {Code::busy, {}}; }
  static Status too_long() { return {Code::too_long, {}}; }
  static Status denied(std::string reason) { return {Code::denied, std::move(reason)}; }
  static Status untold() { return {Code::untold, {}}; }
  static Status failed(std::string reason) { return {Code::failed, std::move(reason)}; }

  // The failure concerns another file than the one the call named (the
  // temporary file beside a data file, for one).
  Status& about(std::string file) {
    file_ = std::move(file);
    return *this;
  }

  bool is_ok() const { return code_ == Code::ok; }
  Code code() const { return code_; }
  const std::string& reason() const { return reason_; }
  const std::string& file() const { return file_; }

 private:
  Status(Code code, std::string reason) : code_(code), reason_(std::move(reason)) {}

  Code code_ = Code::ok;
  std::string reason_;
  std::string file_;
};

}  // namespace weekrun
