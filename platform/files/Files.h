#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tw {

// The file layer: files opened under small handle numbers, as the play list and
// the settings file use them. Handles run from 1 to kMaxFileHandle; FreeFile()
// gives the lowest one not in use. Every failure raises tw::Error with an
// Italian description that names the file, as FileErrors.h lists them.
//
// Used from the window's thread only. A file is assumed not to change under us
// while we hold it open: its length is taken at opening and kept up to date by
// our own writes.

inline constexpr int kMaxFileHandle = 255;
inline constexpr int kErrBadFileMode = 54;

enum class FileMode {
  kBinary,  // a byte stream for reading and writing; a missing file is created empty.
            // A file that may only be read is refused (never opened for reading
            // alone), and so is one longer than kMaxReadFileBytes.
  kOutput,  // text output; the file is created, or emptied if it exists
};

// The lowest handle not in use; raises the too-many-files error when all are.
int FreeFile();

// Opens path under handle. The position is the first byte. Raises when the
// handle is out of range or already in use, or when the file cannot be opened.
void OpenFile(int handle, const std::string& path, FileMode mode);

// Closes the file under handle; a handle not in use is left alone.
void CloseFile(int handle) noexcept;
bool IsFileOpen(int handle) noexcept;

// The name the file was opened with.
const std::string& FileName(int handle);

// The length in bytes, and whether the position stands past the last byte.
std::int64_t FileLength(int handle);
bool AtEndOfFile(int handle);

// The position is the 0-based offset of the next byte read or written. Seeking
// past the end is allowed; a write there fills the gap with zero bytes.
std::int64_t FilePosition(int handle);
void SeekFile(int handle, std::int64_t position);

// Reads the byte at the position; raises the input-past-end error when no byte
// is left.
std::uint8_t ReadByte(int handle);

// Reads up to count bytes, fewer when the file ends first (none at the end).
std::string ReadBytes(int handle, std::int64_t count);

// Writes the bytes at the position, overwriting what is there and extending the
// file as needed. Raises the disk-full error when the disk is full.
void WriteBytes(int handle, std::string_view bytes);

// Writes text followed by CR LF.
void PrintLine(int handle, std::string_view text);

// Deletes a file; raises when there is none or it cannot be deleted.
void DeleteFile(const std::string& path);

// Raises what opening path for reading and writing would raise (a file that
// may only be read, a folder); changes nothing. A missing file passes.
void CheckWritable(const std::string& path);

// Whether a file (not a folder) exists at path.
bool FileExists(const std::string& path) noexcept;

// Closes a handle when it goes out of scope, so that every path out of an
// operation leaves no file open.
class FileCloser {
 public:
  explicit FileCloser(int handle) noexcept : handle_(handle) {}
  ~FileCloser() { CloseFile(handle_); }
  FileCloser(const FileCloser&) = delete;
  FileCloser& operator=(const FileCloser&) = delete;

  int Handle() const noexcept { return handle_; }
  // Keeps the file open past the end of the scope.
  int Release() noexcept {
    const int handle = handle_;
    handle_ = 0;
    return handle;
  }

 private:
  int handle_;
};

}  // namespace tw
