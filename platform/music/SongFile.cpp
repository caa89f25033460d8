/*
 * Reads a song file from disk whole and parses it with ReadSongOrThrow. A descriptor owner closes
 * the file on every way out, throws included, and failures of the system calls become the file
 * errors of common/Error.h through RaiseFromErrno.
 */
#include "platform/music/SongFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

#include <vector>

#include "common/Error.h"
#include "platform/music/SmfReader.h"

namespace tw {

namespace {

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) noexcept : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) {
      ::close(fd_);
    }
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int Get() const noexcept { return fd_; }

 private:
  int fd_;
};

// Maps errno from open, fstat or read to a file error kind; any value not listed counts as a
// device error. The cases have no breaks, so RaiseFileError must never return.
[[noreturn]] void RaiseFromErrno(int error, const std::string& path) {
  switch (error) {
    case ENOENT:
      RaiseFileError(kErrFileNotFound, path);
    case ENOTDIR:
      RaiseFileError(kErrPathNotFound, path);
    case EACCES:
    case EPERM:
      RaiseFileError(kErrPermissionDenied, path);
    default:
      RaiseFileError(kErrDeviceIo, path);
  }
}

}  // namespace

Song LoadSongFile(const std::string& path) {
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.Get() < 0) {
    RaiseFromErrno(errno, path);
  }
  struct stat info {};
  if (::fstat(file.Get(), &info) != 0) {
    RaiseFromErrno(errno, path);
  }
  if (!S_ISREG(info.st_mode)) {
    // A folder or a device holds no song; say so rather than read it.
    throw Error(kErrPlatform, path + " non è un file musicale");
  }
  // Checked before the buffer below is sized from st_size, so a huge file allocates nothing.
  if (info.st_size > kMaxSongFileBytes) {
    throw Error(kErrPlatform, path + ": il file è troppo grande per essere un file musicale");
  }
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(info.st_size));
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::read(file.Get(), bytes.data() + done, bytes.size() - done);
    // A read cut short by a signal is simply tried again.
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n < 0) {
      RaiseFromErrno(errno, path);
    }
    if (n == 0) {
      bytes.resize(done);  // the file shrank while we read it: parse what there is
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  // The bytes may be fewer than st_size if the file shrank while it was read.
  return ReadSongOrThrow(bytes, path);
}

}  // namespace tw
