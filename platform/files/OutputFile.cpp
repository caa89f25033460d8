#include "platform/files/OutputFile.h"

#include <unistd.h>

#include "platform/files/FileErrors.h"
#include "platform/files/FileIo.h"

namespace tw {

OutputFile::OutputFile(std::string path) : path_(std::move(path)) {
  OpenedFile opened = OpenSystemFile(path_, OpenFor::kOutputStream);
  fd_ = std::move(opened.fd);
  regular_ = opened.regular;
}

OutputFile::~OutputFile() {
  if (fd_.IsOpen()) {
    static_cast<void>(fd_.Close());
    if (regular_) {
      ::unlink(path_.c_str());
    }
  }
}

void OutputFile::Append(std::string_view bytes) {
  tw::WriteAt(fd_, end_, bytes, path_);
  end_ += static_cast<std::int64_t>(bytes.size());
}

void OutputFile::WriteAt(std::int64_t at, std::string_view bytes) { tw::WriteAt(fd_, at, bytes, path_); }

void OutputFile::Commit() {
  if (const int error = fd_.Close(); error != 0) {
    if (regular_) {
      ::unlink(path_.c_str());
    }
    RaiseSystemFileError(error, path_);
  }
}

}  // namespace tw
