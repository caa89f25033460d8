#include "playlist/PlaylistFile.h"

#include <exception>

#include "common/Error.h"
#include "platform/dialogs/CmDlg.h"
#include "platform/dialogs/ErrorTrap.h"
#include "platform/dialogs/MsgBox.h"
#include "platform/files/FileIo.h"
#include "playlist/FileUrl.h"
#include "playlist/MdlCodice.h"

namespace tw::MdlCodice {

namespace {

constexpr std::int32_t kSaveFlags = kOfnOverwritePrompt | kOfnHideReadOnly | kOfnPathMustExist | kOfnExplorer;
constexpr std::int32_t kMaxAnswer = 32767;

std::string_view TrimSpaces(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) {
    return {};
  }
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

bool IsSkippedLine(std::string_view line) {
  return !line.empty() && (line.front() == '#' || line.front() == '\'');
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
    if (!line.empty() && !IsSkippedLine(line)) {
      // Lists written by other players on this platform often hold file
      // URLs; the path they name is the entry. Any other line is a path as
      // written.
      const std::optional<std::string> path = FileUrlPath(line);
      AddEntry(window, path ? *path : line);
    }
  }
}

void LoadPlaylistFile(PlaylistWindow& window, const std::string& path) {
  // Read without asking to write, so that a play list the user may read but
  // not write (a shared or read-only folder) still opens. A name that names
  // no file is reported as missing: creating it would leave an empty file
  // behind a mistyped name or a stale link, and the user asked to read.
  const std::string bytes = ReadWholeFile(path);
  // Taken once the file could be read: a failed open keeps the folder that
  // the entries already in the list are relative to.
  PlaylistFolder = FolderOf(path);
  AddPlaylistLines(window, bytes);
}

void CheckReadableFile(const std::string& path) {
  // Opening for reading refuses what cannot be read, with the file layer's
  // errors: folders, pipes and devices among them.
  OpenSystemFile(path, OpenFor::kReading);
}

std::string PlaylistLineOf(const std::string& fullPath) {
  const bool plain = fullPath.find_first_of("\r\n") == std::string::npos &&
                     TrimSpaces(fullPath) == fullPath && !IsSkippedLine(fullPath) && !FileUrlPath(fullPath);
  // Every way into the list makes its paths absolute (the dialog, the command
  // line, a list's folder), which a file URL needs; a relative one is left as
  // it stands.
  return plain || !IsAbsolutePath(fullPath) ? fullPath : FileUrlOf(fullPath);
}

std::string PlaylistFileText() {
  std::string text;
  for (int i = 1; i <= EntryCount; ++i) {
    text += PlaylistLineOf(FullPathOf(Entry(i)));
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
  // The name and the list are taken as they were when the dialog closed: the
  // box below runs an event loop, and nothing that happens while it waits
  // may choose another file or change what is written.
  const std::string fileName = dialog.FileName;
  std::string text;
  std::exception_ptr textFailure;
  try {
    text = PlaylistFileText();
  } catch (const std::exception&) {
    textFailure = std::current_exception();  // said after the box, as a failed write is
  }
  MsgBox("Temporaneamente sono salvati solo i percorsi assoluti.", kVbInformation);
  Trapped([&] {
    if (textFailure) {
      std::rethrow_exception(textFailure);
    }
    // A cancelled dialog leaves an empty name, whose opening fails and is
    // reported like any other failure. The old list is replaced only once the
    // new one is wholly on the disk: a failure midway (a full disk) leaves it
    // as it was, rather than the lines written before the failure.
    ReplaceFileContent(fileName, text);
  });
}

}  // namespace tw::MdlCodice
