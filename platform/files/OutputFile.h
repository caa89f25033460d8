#pragma once

#include <sys/types.h>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/files/FileDescriptor.h"

namespace tw {

// A file written as it is made (an exported song), for as long as that takes.
// The bytes go to a new file of our own beside it, which Commit() renames
// over the file named: until then the file named is not touched, so a failure
// (a full disk, an error while making the content, a refused song) leaves an
// older file of that name as it was and no partial file behind. A character
// device (/dev/null) is accepted as the output and written directly; it is
// never removed.
class OutputFile {
 public:
  // Makes the new file beside path; raises as FileErrors.h lists. A file
  // already there that may not be written is refused, as it would be for
  // writing in place. A link is followed, and the file it names is replaced.
  // A folder where no new file may be made is refused even when the file
  // there may be written: writing in place would cut the old file on a
  // failure, and keeping it whole is the promise.
  explicit OutputFile(std::string path);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // The name given, which errors name.
  const std::string& Path() const noexcept { return path_; }
  // The new file being written (empty for a device): what to remove should
  // the process be ended before Commit().
  const std::string& TemporaryPath() const noexcept { return temporary_; }

  // Appends the bytes after the last ones appended.
  void Append(std::string_view bytes);

  // Overwrites bytes already written, at offset at (a header filled in at the end).
  void WriteAt(std::int64_t at, std::string_view bytes);

  // Flushes the bytes to the disk, closes the file, checking the close, and
  // puts it in the place of the file named.
  void Commit();

 private:
  void Discard() noexcept;

  std::string path_;
  std::string target_;     // the file to replace: path_, or what its link names
  std::string temporary_;  // empty when writing a device directly
  FileDescriptor fd_;
  mode_t mode_ = 0;
  std::int64_t end_ = 0;
};

}  // namespace tw
