#include "platform/files/OutputFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/files/FileErrors.h"
#include "platform/files/FileIo.h"

namespace tw {

namespace {

// The permissions a new file gets from the process's file-creation mask.
// umask() can only be read by setting it; the file layer is used from one
// thread at a time.
mode_t NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

OutputFile::OutputFile(std::string path) : path_(std::move(path)) {
  CheckFileName(path_);
  target_ = WriteTargetOf(path_);
  mode_ = NewFileMode();
  struct stat info {};
  if (::stat(target_.c_str(), &info) == 0) {
    if (S_ISCHR(info.st_mode)) {
      fd_ = OpenSystemFile(target_, OpenFor::kOutputStream).fd;
      return;
    }
    // Refuses a folder, a pipe, a file that may not be written, with the
    // reasons writing it would give; nothing is written to it.
    static_cast<void>(OpenSystemFile(target_, OpenFor::kReadingAndWriting));
    mode_ = info.st_mode & 07777;
  } else if (errno != ENOENT) {
    RaiseSystemFileError(errno, path_);
  }
  fd_ = CreateFileBeside(target_, temporary_);
  if (!fd_.IsOpen()) {
    const int error = errno;
    temporary_.clear();
    // Named after the user's file: the new one is ours.
    RaiseSystemFileError(error, path_);
  }
}

OutputFile::~OutputFile() { Discard(); }

void OutputFile::Discard() noexcept {
  if (fd_.IsOpen()) {
    static_cast<void>(fd_.Close());
  }
  if (!temporary_.empty()) {
    ::unlink(temporary_.c_str());
    temporary_.clear();
  }
}

void OutputFile::Append(std::string_view bytes) {
  tw::WriteAt(fd_, end_, bytes, path_);
  end_ += static_cast<std::int64_t>(bytes.size());
}

void OutputFile::WriteAt(std::int64_t at, std::string_view bytes) { tw::WriteAt(fd_, at, bytes, path_); }

void OutputFile::Commit() {
  if (temporary_.empty()) {
    if (const int error = fd_.Close(); error != 0) {
      RaiseSystemFileError(error, path_);
    }
    return;
  }
  try {
    // On the disk before the rename, so that a crash never leaves the name
    // on an empty file.
    if (::fchmod(fd_.Get(), mode_) != 0 || ::fdatasync(fd_.Get()) != 0) {
      RaiseSystemFileError(errno, path_);
    }
    if (const int error = fd_.Close(); error != 0) {
      RaiseSystemFileError(error, path_);
    }
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
      RaiseSystemFileError(errno, path_);
    }
    temporary_.clear();
  } catch (...) {
    Discard();
    throw;
  }
}

}  // namespace tw
