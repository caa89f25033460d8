#include "playlist/OpenFiles.h"

#include "common/Error.h"
#include "common/Numeric.h"
#include "platform/dialogs/CmDlg.h"
#include "platform/dialogs/ErrorTrap.h"
#include "playlist/MdlCodice.h"
#include "playlist/PathFunctions.h"
#include "playlist/PlayEntry.h"
#include "playlist/PlaylistFile.h"
#include "playlist/PlaylistWindow.h"

namespace tw::MdlCodice {

namespace {

constexpr std::int32_t kMaxAnswer = 32767;
constexpr std::int32_t kOpenFlags = kOfnExplorer | kOfnFileMustExist | kOfnPathMustExist | kOfnHideReadOnly;
constexpr std::int32_t kAddFlags = kOpenFlags | kOfnAllowMultiSelect;

}  // namespace

void OpenFiles(PlaylistWindow& window, SongEngine& engine, CmDlg& dialog, std::int16_t emptyList,
               const std::string& fileName) {
  // Memory running out on a huge file named .m3u, or a library's failure, is
  // shown like the program's own errors.
  Trapped([&] { OpenFilesOrRaise(window, engine, dialog, emptyList, fileName); });
}

void OpenFilesOrRaise(PlaylistWindow& window, SongEngine& engine, CmDlg& dialog, std::int16_t emptyList,
                      const std::string& fileName) {
  // Any value but 0 counts as true, as a Boolean test of it does.
  const bool replace = emptyList != kFalse;
  dialog.Filter = kOpenFilter;
  dialog.FilterIndex = 1;
  dialog.FileName.clear();
  dialog.MaxFileSize = kMaxAnswer;
  dialog.Flags = kOpenFlags;
  dialog.DialogTitle = "Apri File";
  if (!replace) {
    dialog.FilterIndex = 2;
    dialog.Flags = kAddFlags;
    dialog.DialogTitle = "Aggiungi File";
  }

  if (fileName.empty()) {
    dialog.ShowOpen();
  } else {
    // A name given by the caller comes from the command line, which a shell
    // on this platform passes as typed, often relative to the working folder.
    // The play list's folder and the full path shown are taken from the name,
    // so it is made absolute first. The dialog always answers absolute names.
    dialog.FileName = AbsolutePath(fileName);
  }
  const std::string answer = dialog.FileName;
  if (answer.empty()) {
    return;
  }

  if (replace) {
    // The song that plays goes on until entry 1 of the new list starts.
    ClearEntries(window);
  }
  // ExtensionOf fails on a one-character answer, as every path function does.
  if (ExtensionOf(answer) == ".M3U") {
    // A multiple selection whose last name ends in ".m3u" lands here too and
    // fails to open as one name; the old entries stay.
    LoadPlaylistFile(window, answer);
  } else if (answer.find(kSelectionSeparator) != std::string::npos) {
    AddSelectedFiles(window, answer);
  } else {
    AddEntry(window, answer);
  }

  if (replace && window.ListRowCount() >= 1) {
    CurrentIndex = 1;
    PlayEntry(window, engine);
  }
}

void OpenCommand(PlaylistWindow& window, SongEngine& engine, CmDlg& dialog) {
  OpenFiles(window, engine, dialog, kTrue, {});
  window.SetCmbPortEnabled(false);
}

void AddCommand(PlaylistWindow& window, SongEngine& engine, CmDlg& dialog) {
  OpenFiles(window, engine, dialog, kFalse, {});
}

}  // namespace tw::MdlCodice
