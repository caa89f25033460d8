#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/files/FileDescriptor.h"

namespace tw {

// Opening, reading and writing files: the one place in the program that calls
// the system for them. Failures raise tw::Error as FileErrors.h lists them.
// Used from one thread at a time.

// Files longer than this are refused before anything is read: no song, play
// list or settings file comes near it, and it keeps memory bounded whatever a
// file holds.
inline constexpr std::int64_t kMaxReadFileBytes = std::int64_t{256} << 20;

enum class OpenFor {
  kReading,                 // an existing file, read only
  kReadingAndWriting,       // an existing file, read and written
  kReadingAndWritingOrNew,  // the same; a missing file is created empty
  kOutput,                  // created, or emptied if it exists
  kOutputStream,            // the same; a character device (/dev/null) is accepted too
};

struct OpenedFile {
  FileDescriptor fd;
  std::int64_t length = 0;
  bool regular = true;  // false only for a device taken by kOutputStream
};

// Opens path. Folders, pipes and devices are refused (a pipe would hold the
// open until someone writes to it). A file that is to be written and carries
// no write permission bit at all is refused even for the superuser, whom the
// system would let through: its owner made it read-only on purpose. An output
// file is emptied only after every check has passed.
OpenedFile OpenSystemFile(const std::string& path, OpenFor how);

// Refuses a length above kMaxReadFileBytes.
void CheckReadLength(std::int64_t length, const std::string& path);

// Reads up to count bytes at offset at into out; gives how many (fewer at the end).
std::int64_t ReadAt(const FileDescriptor& fd, std::int64_t at, char* out, std::int64_t count,
                    const std::string& path);

// Writes all the bytes at offset at.
void WriteAt(const FileDescriptor& fd, std::int64_t at, std::string_view bytes, const std::string& path);

// The whole content of an existing file, within kMaxReadFileBytes.
std::string ReadWholeFile(const std::string& path);

// Gives the file the bytes as its whole content. They are written to a new
// file in the same folder, flushed to the disk and renamed over the old one,
// so a failure at any point (a full disk) leaves the old file whole and no
// other file behind. The file keeps its permissions; a link is followed and
// the file it names is replaced. A file that may not be written is refused as
// OpenFile refuses it, although a rename would not need its permission.
// An existing file that may be written, in a folder where no new file may be
// made, is written in place instead: the only way to save there, at the cost
// of a cut file should the disk fill up midway.
void ReplaceFileContent(const std::string& path, std::string_view bytes);

// The file that a name given for writing stands for: a link is followed to
// the file it names (or would name), anything else is the name itself.
std::string WriteTargetOf(const std::string& path);

// A new, empty file of our own beside target (mode 0600), to be renamed over
// it once whole. Its name is ".tunewheel-", target's name and six random
// characters, with target's name cut short where the whole would pass the
// longest name a folder takes, so a target of any length has one. On failure
// the descriptor is closed and errno says why.
FileDescriptor CreateFileBeside(const std::string& target, std::string& temporary);

}  // namespace tw
