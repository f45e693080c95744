#pragma once

#include <string>

#include "common/halt_text.h"
#include "common/verdict.h"

namespace weekrun {

// The ways finding and reading the data file fail, each naming the file as
// the user knows it.
inline Verdict refuse_data_file(const std::string& path, const std::string& detail) {
  return halted("use the data file " + path, detail);
}

inline Verdict unreadable_data_file(const std::string& path, const Status& looked) {
  return halted("read the data file " + path, looked);
}

inline Verdict unreadable_data_file(const std::string& path, const std::string& detail) {
  return halted("read the data file " + path, detail);
}

}  // namespace weekrun
