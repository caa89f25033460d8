#include "platform/files/FileIo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "common/Error.h"
#include "platform/files/FileErrors.h"

namespace tw {

namespace {

constexpr mode_t kAnyWriteBit = S_IWUSR | S_IWGRP | S_IWOTH;

int OpenFlags(OpenFor how) {
  switch (how) {
    case OpenFor::kReading:
      return O_RDONLY;
    case OpenFor::kReadingAndWriting:
      return O_RDWR;
    case OpenFor::kReadingAndWritingOrNew:
      return O_RDWR | O_CREAT;
    case OpenFor::kOutput:
    case OpenFor::kOutputStream:
      // Not O_TRUNC: the file is emptied only once it has passed the checks.
      return O_WRONLY | O_CREAT;
  }
  return O_RDONLY;
}

bool Writes(OpenFor how) { return how != OpenFor::kReading; }

[[noreturn]] void RaiseReadOnly(const std::string& path) { RaiseFileError(kErrPermissionDenied, path); }

// The process's file-creation mask, which a new file's permissions follow.
// umask() can only be read by setting it; we are the only thread that touches it.
mode_t CreationMask() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

void RemoveQuietly(const std::string& path) noexcept { ::unlink(path.c_str()); }

}  // namespace

OpenedFile OpenSystemFile(const std::string& path, OpenFor how) {
  CheckFileName(path);
  int fd = -1;
  do {
    // Non-blocking only so that a pipe cannot hold the open; cleared below.
    fd = ::open(path.c_str(), OpenFlags(how) | O_CLOEXEC | O_NONBLOCK, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    RaiseSystemFileError(errno, path);
  }
  OpenedFile opened{FileDescriptor(fd), 0, true};
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    RaiseSystemFileError(errno, path);
  }
  opened.regular = S_ISREG(info.st_mode);
  if (!opened.regular && !(how == OpenFor::kOutputStream && S_ISCHR(info.st_mode))) {
    RaiseFileError(kErrPathFileAccess, path);
  }
  if (opened.regular && Writes(how) && (info.st_mode & kAnyWriteBit) == 0) {
    RaiseReadOnly(path);
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    RaiseSystemFileError(errno, path);
  }
  opened.length = opened.regular ? static_cast<std::int64_t>(info.st_size) : 0;
  if ((how == OpenFor::kOutput || how == OpenFor::kOutputStream) && opened.regular && opened.length > 0) {
    if (::ftruncate(fd, 0) != 0) {
      RaiseSystemFileError(errno, path);
    }
    opened.length = 0;
  }
  return opened;
}

void CheckReadLength(std::int64_t length, const std::string& path) {
  if (length > kMaxReadFileBytes) {
    RaiseFileError(kErrOutOfMemory, path);
  }
}

std::int64_t ReadAt(const FileDescriptor& fd, std::int64_t at, char* out, std::int64_t count,
                    const std::string& path) {
  std::int64_t done = 0;
  while (done < count) {
    const ssize_t n = ::pread(fd.Get(), out + done, static_cast<std::size_t>(count - done), at + done);
    if (n < 0) {
      if (errno == EINTR) {
        continue;
      }
      RaiseSystemFileError(errno, path);
    }
    if (n == 0) {
      break;
    }
    done += n;
  }
  return done;
}

void WriteAt(const FileDescriptor& fd, std::int64_t at, std::string_view bytes, const std::string& path) {
  while (!bytes.empty()) {
    const ssize_t n = ::pwrite(fd.Get(), bytes.data(), bytes.size(), at);
    if (n < 0) {
      if (errno == EINTR) {
        continue;
      }
      RaiseSystemFileError(errno, path);
    }
    if (n == 0) {
      RaiseFileError(kErrDiskFull, path);
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
    at += n;
  }
}

std::string ReadWholeFile(const std::string& path) {
  const OpenedFile file = OpenSystemFile(path, OpenFor::kReading);
  CheckReadLength(file.length, path);
  std::string bytes(static_cast<std::size_t>(file.length), '\0');
  const std::int64_t got = ReadAt(file.fd, 0, bytes.data(), file.length, path);
  // A file that shrank while we read it gives what there is; one that grew
  // gives the length it had when it was opened.
  bytes.resize(static_cast<std::size_t>(got));
  return bytes;
}

std::string WriteTargetOf(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved) != nullptr) {
      return resolved;
    }
  }
  return path;
}

FileDescriptor CreateFileBeside(const std::string& target, std::string& temporary) {
  static constexpr std::string_view kPrefix = ".tunewheel-";
  static constexpr std::string_view kSuffix = ".XXXXXX";
  // A name of our own in the same folder, so that the rename stays on one disk.
  const std::size_t slash = target.find_last_of('/');
  const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  const std::size_t room = NAME_MAX - kPrefix.size() - kSuffix.size();
  temporary = target.substr(0, nameStart);
  temporary += kPrefix;
  temporary += target.substr(nameStart, room);
  temporary += kSuffix;
  return FileDescriptor(::mkostemp(temporary.data(), O_CLOEXEC));
}

void ReplaceFileContent(const std::string& path, std::string_view bytes) {
  CheckFileName(path);
  const std::string target = WriteTargetOf(path);
  mode_t mode = 0666 & ~CreationMask();
  OpenedFile existing;
  struct stat info {};
  if (::lstat(path.c_str(), &info) == 0) {
    // Refuses what OpenSystemFile refuses: a folder, a device, a file that may
    // not be written. Leaves it as it is.
    existing = OpenSystemFile(target, OpenFor::kReadingAndWriting);
    struct stat now {};
    if (::fstat(existing.fd.Get(), &now) == 0) {
      mode = now.st_mode & 07777;
    }
  } else if (errno != ENOENT) {
    RaiseSystemFileError(errno, path);
  }

  std::string temporary;
  FileDescriptor fd = CreateFileBeside(target, temporary);
  if (!fd.IsOpen()) {
    const int error = errno;
    if ((error == EACCES || error == EPERM) && existing.fd.IsOpen()) {
      // The folder takes no new file (a shared folder where the user may
      // change this one file only): the file is written where it is.
      WriteAt(existing.fd, 0, bytes, path);
      if (::ftruncate(existing.fd.Get(), static_cast<off_t>(bytes.size())) != 0 ||
          ::fdatasync(existing.fd.Get()) != 0) {
        RaiseSystemFileError(errno, path);
      }
      if (const int closeError = existing.fd.Close(); closeError != 0) {
        RaiseSystemFileError(closeError, path);
      }
      return;
    }
    // Named after the user's file: the temporary one is ours.
    RaiseSystemFileError(error, path);
  }
  try {
    WriteAt(fd, 0, bytes, path);
    if (::fchmod(fd.Get(), mode) != 0 || ::fdatasync(fd.Get()) != 0) {
      RaiseSystemFileError(errno, path);
    }
    if (const int error = fd.Close(); error != 0) {
      RaiseSystemFileError(error, path);
    }
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
      RaiseSystemFileError(errno, path);
    }
  } catch (...) {
    RemoveQuietly(temporary);
    throw;
  }
}

}  // namespace tw
