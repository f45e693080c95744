#pragma once

#include <string_view>

namespace weekrun {

// Standard output. Every text of the program goes here, nothing elsewhere.
class Console {
 public:
  virtual ~Console() = default;
  virtual void print(std::string_view text) = 0;
};

}  // namespace weekrun
