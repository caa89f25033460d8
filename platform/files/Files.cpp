#include "platform/files/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <memory>

#include "common/Error.h"

namespace tw {

namespace {

constexpr std::int64_t kReadBlock = 4096;

// One open file: its descriptor, our own position, its length and a small
// read-ahead block, so that reading byte by byte costs no system call a byte.
class OpenedFile {
 public:
  OpenedFile(int fd, std::string path, FileMode mode, std::int64_t length)
      : fd_(fd), path_(std::move(path)), mode_(mode), length_(length) {}
  ~OpenedFile() { ::close(fd_); }
  OpenedFile(const OpenedFile&) = delete;
  OpenedFile& operator=(const OpenedFile&) = delete;

  const std::string& Path() const noexcept { return path_; }
  FileMode Mode() const noexcept { return mode_; }
  std::int64_t Length() const noexcept { return length_; }
  std::int64_t Position() const noexcept { return position_; }
  void SetPosition(std::int64_t position) noexcept { position_ = position; }

  // Copies up to count bytes from the position into out; returns how many.
  std::int64_t Read(char* out, std::int64_t count) {
    std::int64_t done = 0;
    while (done < count && position_ < length_) {
      if (position_ < cacheStart_ || position_ >= cacheStart_ + cacheLength_) {
        Fill();
      }
      const std::int64_t offset = position_ - cacheStart_;
      const std::int64_t n = std::min(count - done, cacheLength_ - offset);
      std::copy_n(cache_.data() + offset, n, out + done);
      done += n;
      position_ += n;
    }
    return done;
  }

  void Write(std::string_view bytes) {
    const char* data = bytes.data();
    std::size_t left = bytes.size();
    std::int64_t at = position_;
    while (left > 0) {
      const ssize_t n = ::pwrite(fd_, data, left, at);
      if (n < 0) {
        if (errno == EINTR) {
          continue;
        }
        RaiseErrno(errno);
      }
      data += n;
      left -= static_cast<std::size_t>(n);
      at += n;
    }
    // The block read ahead may now hold stale bytes.
    cacheLength_ = 0;
    position_ = at;
    length_ = std::max(length_, at);
  }

  [[noreturn]] void RaiseErrno(int error) const {
    switch (error) {
      case ENOSPC:
      case EDQUOT:
      case EFBIG:
        RaiseFileError(kErrDiskFull, path_);
      case EACCES:
      case EPERM:
      case EROFS:
      case EBADF:
        RaiseFileError(kErrPermissionDenied, path_);
      default:
        throw Error(kErrDeviceIo, "Errore di lettura o scrittura nel file " + path_ + ".");
    }
  }

 private:
  void Fill() {
    cacheStart_ = position_;
    cacheLength_ = 0;
    for (;;) {
      const ssize_t n = ::pread(fd_, cache_.data(), cache_.size(), cacheStart_);
      if (n < 0) {
        if (errno == EINTR) {
          continue;
        }
        RaiseErrno(errno);
      }
      if (n == 0) {
        // Shorter than we knew: someone else shortened it. Take it as it is now.
        length_ = cacheStart_;
        return;
      }
      cacheLength_ = n;
      return;
    }
  }

  int fd_;
  std::string path_;
  FileMode mode_;
  std::int64_t length_;
  std::int64_t position_ = 0;
  std::array<char, kReadBlock> cache_{};
  std::int64_t cacheStart_ = 0;
  std::int64_t cacheLength_ = 0;
};

std::array<std::unique_ptr<OpenedFile>, kMaxFileHandle + 1>& Table() {
  static std::array<std::unique_ptr<OpenedFile>, kMaxFileHandle + 1> table;
  return table;
}

[[noreturn]] void RaiseBadHandle(int handle) {
  throw Error(kErrBadFileNameOrNumber, "Numero di file non valido: " + std::to_string(handle) + ".");
}

OpenedFile& Opened(int handle) {
  if (handle < 1 || handle > kMaxFileHandle || !Table()[static_cast<std::size_t>(handle)]) {
    RaiseBadHandle(handle);
  }
  return *Table()[static_cast<std::size_t>(handle)];
}

OpenedFile& OpenedForReading(int handle) {
  OpenedFile& file = Opened(handle);
  if (file.Mode() != FileMode::kBinary) {
    throw Error(kErrBadFileMode, "Il file " + file.Path() + " è aperto in sola scrittura.");
  }
  return file;
}

[[noreturn]] void RaiseOpenError(int error, const std::string& path) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      RaiseFileError(kErrPathNotFound, path);
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
      RaiseFileError(kErrPermissionDenied, path);
    case ENAMETOOLONG:
      RaiseFileError(kErrBadFileNameOrNumber, path);
    case ENOSPC:
    case EDQUOT:
      RaiseFileError(kErrDiskFull, path);
    case EMFILE:
    case ENFILE:
      throw Error(kErrTooManyFiles, "Troppi file aperti: impossibile aprire il file " + path + ".");
    default:
      RaiseFileError(kErrDeviceIo, path);
  }
}

int OpenRetrying(const std::string& path, int flags) {
  int fd = -1;
  do {
    fd = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

}  // namespace

int FreeFile() {
  for (int handle = 1; handle <= kMaxFileHandle; ++handle) {
    if (!Table()[static_cast<std::size_t>(handle)]) {
      return handle;
    }
  }
  throw Error(kErrTooManyFiles, "Troppi file aperti.");
}

void OpenFile(int handle, const std::string& path, FileMode mode) {
  if (handle < 1 || handle > kMaxFileHandle) {
    RaiseBadHandle(handle);
  }
  if (Table()[static_cast<std::size_t>(handle)]) {
    throw Error(kErrFileAlreadyOpen, "Il file numero " + std::to_string(handle) +
                                         " è già aperto: impossibile aprire il file " + path + ".");
  }
  if (path.empty() || path.find('\0') != std::string::npos) {
    RaiseFileError(kErrBadFileNameOrNumber, path);
  }
  const int flags = mode == FileMode::kBinary ? (O_RDWR | O_CREAT) : (O_WRONLY | O_CREAT | O_TRUNC);
  int fd = OpenRetrying(path, flags);
  if (fd < 0) {
    const int error = errno;
    // A byte stream that may not be written (a play list on a read-only disc)
    // is still opened for reading; a write to it then fails.
    if (mode == FileMode::kBinary &&
        (error == EACCES || error == EPERM || error == EROFS || error == ETXTBSY)) {
      fd = OpenRetrying(path, O_RDONLY);
    }
    if (fd < 0) {
      RaiseOpenError(error, path);
    }
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    // A device or a pipe is no file of ours: its length means nothing.
    ::close(fd);
    RaiseFileError(kErrPermissionDenied, path);
  }
  Table()[static_cast<std::size_t>(handle)] =
      std::make_unique<OpenedFile>(fd, path, mode, static_cast<std::int64_t>(info.st_size));
}

void CloseFile(int handle) noexcept {
  if (handle >= 1 && handle <= kMaxFileHandle) {
    Table()[static_cast<std::size_t>(handle)].reset();
  }
}

bool IsFileOpen(int handle) noexcept {
  return handle >= 1 && handle <= kMaxFileHandle && Table()[static_cast<std::size_t>(handle)] != nullptr;
}

const std::string& FileName(int handle) {
  return Opened(handle).Path();
}

std::int64_t FileLength(int handle) {
  return Opened(handle).Length();
}

bool AtEndOfFile(int handle) {
  const OpenedFile& file = Opened(handle);
  return file.Position() >= file.Length();
}

std::int64_t FilePosition(int handle) {
  return Opened(handle).Position();
}

void SeekFile(int handle, std::int64_t position) {
  OpenedFile& file = Opened(handle);
  if (position < 0) {
    RaiseInvalidArgument();
  }
  file.SetPosition(position);
}

std::uint8_t ReadByte(int handle) {
  OpenedFile& file = OpenedForReading(handle);
  char byte = 0;
  if (file.Read(&byte, 1) != 1) {
    throw Error(kErrInputPastEnd, "Lettura oltre la fine del file " + file.Path() + ".");
  }
  return static_cast<std::uint8_t>(byte);
}

std::string ReadBytes(int handle, std::int64_t count) {
  OpenedFile& file = OpenedForReading(handle);
  if (count < 0) {
    RaiseInvalidArgument();
  }
  // Never allocate more than the file still holds, whatever count says.
  const std::int64_t available = std::max<std::int64_t>(0, file.Length() - file.Position());
  std::string bytes(static_cast<std::size_t>(std::min(count, available)), '\0');
  const std::int64_t got = file.Read(bytes.data(), static_cast<std::int64_t>(bytes.size()));
  bytes.resize(static_cast<std::size_t>(got));
  return bytes;
}

void WriteBytes(int handle, std::string_view bytes) {
  Opened(handle).Write(bytes);
}

void PrintLine(int handle, std::string_view text) {
  std::string line(text);
  line += "\r\n";
  Opened(handle).Write(line);
}

void DeleteFile(const std::string& path) {
  if (path.empty()) {
    RaiseFileError(kErrBadFileNameOrNumber, path);
  }
  if (!FileExists(path)) {
    RaiseFileError(kErrFileNotFound, path);
  }
  if (::unlink(path.c_str()) != 0) {
    RaiseOpenError(errno, path);
  }
}

bool FileExists(const std::string& path) noexcept {
  struct stat info {};
  return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace tw
