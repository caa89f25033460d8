#include "playlist/PlaylistFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "common/Error.h"
#include "platform/dialogs/CmDlg.h"
#include "platform/dialogs/MsgBox.h"
#include "playlist/FileUrl.h"
#include "playlist/MdlCodice.h"

namespace tw::MdlCodice {

namespace {

constexpr int kErrPathFileAccess = 75;

constexpr std::int32_t kSaveFlags = kOfnOverwritePrompt | kOfnHideReadOnly | kOfnPathMustExist | kOfnExplorer;
constexpr std::int32_t kMaxAnswer = 32767;

[[noreturn]] void RaiseFromErrno(int error, const std::string& path) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      RaiseFileError(kErrPathNotFound, path);
    case EACCES:
    case EPERM:
    case EROFS:
      RaiseFileError(kErrPermissionDenied, path);
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      RaiseFileError(kErrDiskFull, path);
    case ENAMETOOLONG:
      RaiseFileError(kErrBadFileNameOrNumber, path);
    case EMFILE:
    case ENFILE:
      RaiseFileError(kErrTooManyFiles, path);
    case EIO:
      RaiseFileError(kErrDeviceIo, path);
    default:
      RaiseFileError(kErrPathFileAccess, path);
  }
}

// One open file descriptor, closed on every way out.
class Fd {
public:
  explicit Fd(int fd) noexcept : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) {
      ::close(fd_);
    }
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int Get() const noexcept { return fd_; }
  // Closes now and reports whether the close succeeded (a delayed write error
  // on a network file shows up here).
  bool Close() noexcept {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

private:
  int fd_;
};

// A name holding a character 0 cannot be handed to the system: it would be
// cut short there and name another file (a multiple selection ending in
// ".m3u" would open its folder).
void CheckName(const std::string& path) {
  if (path.empty() || path.find('\0') != std::string::npos) {
    RaiseFileError(kErrBadFileNameOrNumber, path);
  }
}

std::string ReadWholeFile(const std::string& path) {
  CheckName(path);
  // Read-only, so that a play list the user may read but not write (a shared
  // or read-only folder) still opens.
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.Get() < 0) {
    if (errno != ENOENT) {
      RaiseFromErrno(errno, path);
    }
    // A name that names no file is created empty, as opening it for reading
    // and writing would; it then gives no entries.
    Fd created(::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666));
    if (created.Get() < 0) {
      RaiseFromErrno(errno, path);
    }
    return {};
  }
  std::string bytes;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd.Get(), buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) {
        continue;
      }
      RaiseFromErrno(errno, path);
    }
    if (n == 0) {
      return bytes;
    }
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
}

void WriteWholeFile(const std::string& path, std::string_view bytes) {
  CheckName(path);
  Fd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (fd.Get() < 0) {
    RaiseFromErrno(errno, path);
  }
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd.Get(), bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) {
        continue;
      }
      RaiseFromErrno(errno, path);
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  if (!fd.Close()) {
    RaiseFromErrno(errno, path);
  }
}

std::string_view TrimSpaces(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) {
    return {};
  }
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

std::string ReadPlaylistLine(std::string_view bytes, std::size_t& pos) {
  const std::size_t start = pos;
  while (pos < bytes.size() && bytes[pos] != '\r' && bytes[pos] != '\n') {
    ++pos;
  }
  const std::string_view line = bytes.substr(start, pos - start);
  if (pos < bytes.size()) {
    ++pos;  // only the one byte that ended the line
  }
  return std::string(TrimSpaces(line));
}

void AddPlaylistLines(PlaylistWindow& window, std::string_view bytes) {
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    const std::string line = ReadPlaylistLine(bytes, pos);
    if (!line.empty() && line.front() != '#' && line.front() != '\'') {
      // Lists written by other players on this platform often hold file
      // URLs; the path they name is the entry. Any other line is a path as
      // written.
      const std::optional<std::string> path = FileUrlPath(line);
      AddEntry(window, path ? *path : line);
    }
  }
}

void LoadPlaylistFile(PlaylistWindow& window, const std::string& path) {
  PlaylistFolder = FolderOf(path);
  AddPlaylistLines(window, ReadWholeFile(path));
}

void CheckReadableFile(const std::string& path) {
  CheckName(path);
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.Get() < 0) {
    RaiseFromErrno(errno, path);
  }
  struct stat info {};
  if (::fstat(fd.Get(), &info) != 0 || !S_ISREG(info.st_mode)) {
    // A folder opens, and its reading fails as this does.
    RaiseFileError(kErrPathFileAccess, path);
  }
}

std::string PlaylistFileText() {
  std::string text;
  for (int i = 1; i <= EntryCount; ++i) {
    text += FullPathOf(Entry(i).Path);
    text += "\r\n";
  }
  return text;
}

void SavePlaylistCommand(CmDlg& dialog) {
  try {
    dialog.Filter = "Lista audio (*.m3u)|*.m3u";
    dialog.FileName.clear();
    dialog.FilterIndex = 1;
    dialog.MaxFileSize = kMaxAnswer;
    dialog.Flags = kSaveFlags;
    // The title stays the one Open or Add gave the dialog last; a name typed
    // without an extension is used as typed.
    dialog.ShowSave();
  } catch (const Error& e) {
    MsgBox(e.Description(), kVbInformation);
    return;
  }
  MsgBox("Temporaneamente sono salvati solo i percorsi assoluti.", kVbInformation);
  try {
    // A cancelled dialog leaves an empty name, whose opening fails and is
    // reported like any other failure.
    WriteWholeFile(dialog.FileName, PlaylistFileText());
  } catch (const Error& e) {
    MsgBox(e.Description(), kVbInformation);
  }
}

}  // namespace tw::MdlCodice
