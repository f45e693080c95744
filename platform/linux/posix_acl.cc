#include "platform/linux/posix_acl.h"

namespace weekrun {
namespace {

// The kernel's layout: a 4-byte version, then 8-byte entries of a 2-byte
// tag, 2-byte permissions and a 4-byte id, each little-endian.
constexpr std::uint32_t kVersion = 2;
constexpr std::size_t kHeader = 4;
constexpr std::size_t kEntry = 8;
enum Tag : std::uint16_t {
  kUserObject = 0x01,
  kUser = 0x02,
  kGroupObject = 0x04,
  kGroup = 0x08,
  kMask = 0x10,
  kOther = 0x20,
};
constexpr std::uint16_t kWrite = 02;

std::uint32_t little_endian(const unsigned char* p, std::size_t bytes) {
  std::uint32_t value = 0;
  for (std::size_t i = bytes; i > 0; --i) value = (value << 8) | p[i - 1];
  return value;
}

}  // namespace

std::optional<bool> acl_lets_others_write(const unsigned char* data, std::size_t size,
                                          std::uint32_t user) {
  if (size < kHeader || (size - kHeader) % kEntry != 0 || little_endian(data, 4) != kVersion) {
    return std::nullopt;
  }
  bool mask_writes = true;  // no mask: the group entries count as they are
  bool others_write = false;
  for (std::size_t at = kHeader; at < size; at += kEntry) {
    const auto tag = static_cast<std::uint16_t>(little_endian(data + at, 2));
    const bool writes = (little_endian(data + at + 2, 2) & kWrite) != 0;
    const std::uint32_t id = little_endian(data + at + 4, 4);
    switch (tag) {
      case kUserObject:
        break;  // the owner, judged by its own rule
      case kUser:
        if (writes && id != 0 && id != user) others_write = true;
        break;
      case kGroupObject:
      case kGroup:
        if (writes) others_write = true;
        break;
      case kMask:
        mask_writes = writes;
        break;
      case kOther:
        if (writes) return true;  // the mask never limits others
        break;
      default:
        return std::nullopt;
    }
  }
  return others_write && mask_writes;
}

}  // namespace weekrun
