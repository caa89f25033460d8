/*
 * Files are opened under handle numbers from 1 to 255, each mapped through a static table to a
 * HandleFile that owns its descriptor. OpenFile checks the handle and opens through
 * OpenSystemFile; every later call finds the file through Opened, which raises the bad-number
 * error for a handle out of range or not in use. Each HandleFile keeps its own position and length
 * and a 4096-byte read-ahead block, which every write empties. Only kBinary handles may be read;
 * both modes may be written.
 */
#include "platform/files/Files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <memory>

#include "common/Error.h"
#include "platform/files/FileErrors.h"
#include "platform/files/FileIo.h"

namespace tw {

namespace {

// The most bytes one Fill asks the system for, and the size of each handle's read-ahead block.
constexpr std::int64_t kReadBlock = 4096;

// One file under a handle: its descriptor, our own position, its length and a
// small read-ahead block, so that reading byte by byte costs no system call a byte.
class HandleFile {
 public:
  HandleFile(FileDescriptor fd, std::string path, FileMode mode, std::int64_t length)
      : fd_(std::move(fd)), path_(std::move(path)), mode_(mode), length_(length) {}

  const std::string& Path() const noexcept { return path_; }
  FileMode Mode() const noexcept { return mode_; }
  std::int64_t Length() const noexcept { return length_; }
  std::int64_t Position() const noexcept { return position_; }
  void SetPosition(std::int64_t position) noexcept { position_ = position; }

  // Copies up to count bytes from the position into out; returns how many.
  std::int64_t Read(char* out, std::int64_t count) {
    std::int64_t done = 0;
    while (done < count && position_ < length_) {
      // A miss whenever the position lies outside [cacheStart_, cacheStart_ + cacheLength_); an
      // empty block always misses. With cacheStart_ 4096 and cacheLength_ 4096, position 8192
      // misses and the block is refilled from 8192.
      if (position_ < cacheStart_ || position_ >= cacheStart_ + cacheLength_) {
        Fill();
        // Nothing came back: Fill has lowered length_ to the position, so the loop ends with what
        // was copied so far.
        if (cacheLength_ == 0) {
          break;
        }
      }
      const std::int64_t offset = position_ - cacheStart_;
      // Bounded by both the bytes asked for and the bytes left in the block: with the block at 0
      // and position 4090, ten bytes give n = 6, and the next pass refills from 4096 for the other
      // four.
      const std::int64_t n = std::min(count - done, cacheLength_ - offset);
      std::copy_n(cache_.data() + offset, n, out + done);
      done += n;
      position_ += n;
    }
    return done;
  }

  void Write(std::string_view bytes) {
    WriteAt(fd_, position_, bytes, path_);
    // The block read ahead may now hold stale bytes.
    cacheLength_ = 0;
    position_ += static_cast<std::int64_t>(bytes.size());
    // Only a write that ends past the known length extends it; overwriting inside the file keeps
    // it.
    length_ = std::max(length_, position_);
  }

 private:
  void Fill() {
    cacheStart_ = position_;
    // The block starts at the position itself, not on a multiple of kReadBlock.
    cacheLength_ = ReadAt(fd_, cacheStart_, cache_.data(), kReadBlock, path_);
    if (cacheLength_ == 0) {
      // Shorter than we knew: someone else shortened it. Take it as it is now.
      length_ = cacheStart_;
    }
  }

  FileDescriptor fd_;
  std::string path_;
  FileMode mode_;
  std::int64_t length_;
  std::int64_t position_ = 0;
  std::array<char, kReadBlock> cache_{};
  std::int64_t cacheStart_ = 0;
  std::int64_t cacheLength_ = 0;
};

// Slot 0 is never used, so a handle indexes the table directly.
std::array<std::unique_ptr<HandleFile>, kMaxFileHandle + 1>& Table() {
  static std::array<std::unique_ptr<HandleFile>, kMaxFileHandle + 1> table;
  return table;
}

[[noreturn]] void RaiseBadHandle(int handle) {
  throw Error(kErrBadFileNameOrNumber, "Numero di file non valido: " + std::to_string(handle) + ".");
}

HandleFile& Opened(int handle) {
  if (handle < 1 || handle > kMaxFileHandle || !Table()[static_cast<std::size_t>(handle)]) {
    RaiseBadHandle(handle);
  }
  return *Table()[static_cast<std::size_t>(handle)];
}

HandleFile& OpenedForReading(int handle) {
  HandleFile& file = Opened(handle);
  // A kOutput handle is refused for reading; kBinary is opened for reading and writing.
  if (file.Mode() != FileMode::kBinary) {
    throw Error(kErrBadFileMode, "Il file " + file.Path() + " è aperto in sola scrittura.");
  }
  return file;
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
  // An occupied handle is refused before anything is opened, so the file already under it stays as
  // it is.
  if (Table()[static_cast<std::size_t>(handle)]) {
    throw Error(kErrFileAlreadyOpen, "Il file numero " + std::to_string(handle) +
                                         " è già aperto: impossibile aprire il file " + path + ".");
  }
  // The settings file is read and written under one handle: a file that may
  // not be written is refused, never opened for reading alone, so that its
  // records are neither applied as if it could be saved nor replaced later.
  OpenedFile opened =
      OpenSystemFile(path, mode == FileMode::kBinary ? OpenFor::kReadingAndWritingOrNew : OpenFor::kOutput);
  // A kOutput file has just been emptied, so only kBinary needs the length check.
  if (mode == FileMode::kBinary) {
    CheckReadLength(opened.length, path);
  }
  // The table takes the descriptor only after every check; should CheckReadLength throw, the
  // descriptor still in opened is closed as the stack unwinds.
  Table()[static_cast<std::size_t>(handle)] =
      std::make_unique<HandleFile>(std::move(opened.fd), path, mode, opened.length);
}

// Destroying the HandleFile closes its descriptor, and the close's error is dropped.
void CloseFile(int handle) noexcept {
  if (handle >= 1 && handle <= kMaxFileHandle) {
    Table()[static_cast<std::size_t>(handle)].reset();
  }
}

bool IsFileOpen(int handle) noexcept {
  return handle >= 1 && handle <= kMaxFileHandle && Table()[static_cast<std::size_t>(handle)] != nullptr;
}

const std::string& FileName(int handle) { return Opened(handle).Path(); }

std::int64_t FileLength(int handle) { return Opened(handle).Length(); }

bool AtEndOfFile(int handle) {
  const HandleFile& file = Opened(handle);
  // Also true for a position sought past the end.
  return file.Position() >= file.Length();
}

std::int64_t FilePosition(int handle) { return Opened(handle).Position(); }

void SeekFile(int handle, std::int64_t position) {
  HandleFile& file = Opened(handle);
  // The handle is looked up first, so a bad handle is reported before a bad position.
  if (position < 0) {
    RaiseInvalidArgument();
  }
  file.SetPosition(position);
}

std::uint8_t ReadByte(int handle) {
  HandleFile& file = OpenedForReading(handle);
  char byte = 0;
  // Read gives 0 at the end, and also when the file turns out shorter than its known length.
  if (file.Read(&byte, 1) != 1) {
    throw Error(kErrInputPastEnd, "Lettura oltre la fine del file " + file.Path() + ".");
  }
  return static_cast<std::uint8_t>(byte);
}

std::string ReadBytes(int handle, std::int64_t count) {
  HandleFile& file = OpenedForReading(handle);
  if (count < 0) {
    RaiseInvalidArgument();
  }
  // Never allocate more than the file still holds, whatever count says.
  const std::int64_t available = std::max<std::int64_t>(0, file.Length() - file.Position());
  std::string bytes(static_cast<std::size_t>(std::min(count, available)), '\0');
  const std::int64_t got = file.Read(bytes.data(), static_cast<std::int64_t>(bytes.size()));
  // Shortened when the file ends before the known length.
  bytes.resize(static_cast<std::size_t>(got));
  return bytes;
}

// No mode check: writing is allowed under both modes.
void WriteBytes(int handle, std::string_view bytes) { Opened(handle).Write(bytes); }

void PrintLine(int handle, std::string_view text) {
  std::string line(text);
  // Text and line end go out in one write.
  line += "\r\n";
  Opened(handle).Write(line);
}

void DeleteFile(const std::string& path) {
  if (path.empty()) {
    RaiseFileError(kErrBadFileNameOrNumber, path);
  }
  // FileExists is false for a folder as well, so a folder is reported as a missing file rather
  // than with the error unlink would give.
  if (!FileExists(path)) {
    RaiseFileError(kErrFileNotFound, path);
  }
  if (::unlink(path.c_str()) != 0) {
    RaiseSystemFileError(errno, path);
  }
}

void CheckWritable(const std::string& path) {
  if (FileExists(path)) {
    // The opened descriptor is closed at once; only the checks OpenSystemFile makes matter here,
    // and kReadingAndWriting creates nothing.
    static_cast<void>(OpenSystemFile(path, OpenFor::kReadingAndWriting));
  }
}

bool FileExists(const std::string& path) noexcept {
  struct stat info {};
  // stat follows links, so a link to a regular file counts; an empty path never reaches stat.
  return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace tw
