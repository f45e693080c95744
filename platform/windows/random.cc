// The platform on Windows: random numbers.
#include "platform/windows/windows_platform.h"

#include <cstring>

namespace weekrun {

// A number nobody else can predict, for a spare temporary name.
Status WindowsPlatform::random_number(std::uint64_t* number) {
  unsigned int high = 0, low = 0;
  errno_t error = rand_s(&high);
  if (error == 0) error = rand_s(&low);
  if (error != 0) return Status::failed(std::strerror(error));
  *number = (static_cast<std::uint64_t>(high) << 32) | low;
  return Status::ok();
}

}  // namespace weekrun
