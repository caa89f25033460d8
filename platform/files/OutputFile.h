#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/files/FileDescriptor.h"

namespace tw {

// A file written as it is made (an exported song), for as long as that takes.
// Until Commit() it counts as unfinished: when it is destroyed uncommitted (a
// failed write, an error while making the content) the partial file is
// removed, so a failure never leaves a cut file that looks whole. A character
// device (/dev/null) is accepted as the output and is never removed.
class OutputFile {
 public:
  // Creates the file, or empties it if it exists; raises as FileErrors.h lists.
  explicit OutputFile(std::string path);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  const std::string& Path() const noexcept { return path_; }

  // Appends the bytes after the last ones appended.
  void Append(std::string_view bytes);

  // Overwrites bytes already written, at offset at (a header filled in at the end).
  void WriteAt(std::int64_t at, std::string_view bytes);

  // Closes the file, checking the close, and keeps it.
  void Commit();

 private:
  std::string path_;
  FileDescriptor fd_;
  bool regular_ = true;
  std::int64_t end_ = 0;
};

}  // namespace tw
