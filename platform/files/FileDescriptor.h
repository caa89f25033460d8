#pragma once

#include <unistd.h>

#include <cerrno>
#include <utility>

namespace tw {

// The one owner of a system file descriptor in the program: closed when it
// goes out of scope, on every way out.
class FileDescriptor {
 public:
  FileDescriptor() noexcept = default;
  explicit FileDescriptor(int fd) noexcept : fd_(fd) {}
  ~FileDescriptor() { static_cast<void>(Close()); }
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  FileDescriptor& operator=(FileDescriptor&& other) noexcept {
    if (this != &other) {
      static_cast<void>(Close());
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;

  int Get() const noexcept { return fd_; }
  bool IsOpen() const noexcept { return fd_ >= 0; }

  // Closes now and gives 0, or the system's error number when the close failed:
  // a delayed write error (a network file, a full disk) shows up only here.
  // The descriptor is released either way.
  [[nodiscard]] int Close() noexcept {
    if (fd_ < 0) {
      return 0;
    }
    const int fd = std::exchange(fd_, -1);
    return ::close(fd) == 0 ? 0 : errno;
  }

 private:
  int fd_ = -1;
};

}  // namespace tw
