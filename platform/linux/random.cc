// The platform on Linux: random numbers.
#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include "platform/linux/file_descriptor.h"
#include "platform/linux/linux_platform.h"

namespace weekrun {

Status LinuxPlatform::random_number(std::uint64_t* number) {
  if (getrandom(number, sizeof *number, GRND_NONBLOCK) == static_cast<ssize_t>(sizeof *number)) {
    return Status::ok();
  }
  // Reached on every getrandom failure or short count, such as EAGAIN or ENOSYS; the read below
  // starts again at the first byte.
  const FileDescriptor source(open("/dev/urandom", O_RDONLY | O_NOCTTY | O_CLOEXEC));
  if (!source.valid()) return failure(errno);
  const ssize_t got = read(source.get(), number, sizeof *number);
  if (got < 0) return failure(errno);
  // A short read sets no errno, so EIO stands for it; `number` may then be partly written.
  return got == static_cast<ssize_t>(sizeof *number) ? Status::ok() : failure(EIO);
}

}  // namespace weekrun
