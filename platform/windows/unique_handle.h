/*
 * Gives a Windows handle a single owner that can be moved but not copied. Destruction and reset()
 * close what is held, while release() hands it to the caller unclosed.
 */
#pragma once

#include <windows.h>

#include <utility>

namespace weekrun {

// Owns a Windows handle and closes it, so that no error path has to.
class UniqueHandle {
 public:
  explicit UniqueHandle(HANDLE handle = nullptr) : handle_(handle) {}
  UniqueHandle(UniqueHandle&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    // Emptying the source first means that moving a handle onto itself keeps it open.
    reset(std::exchange(other.handle_, nullptr));
    return *this;
  }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  ~UniqueHandle() { reset(); }

  HANDLE get() const { return handle_; }
  HANDLE release() { return std::exchange(handle_, nullptr); }
  // CreateFile reports failure as INVALID_HANDLE_VALUE, other calls as null.
  bool valid() const { return handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE; }
  void reset(HANDLE handle = nullptr) {
    if (valid()) CloseHandle(handle_);
    handle_ = handle;
  }

 private:
  HANDLE handle_;
};

}  // namespace weekrun
