#pragma once

#include <cstdint>
#include <string>

namespace tw {

class CmDlg;
class PlaylistWindow;
class SongEngine;

namespace MdlCodice {

// The settings of the file dialog for Open and Add.
inline constexpr const char* kOpenFilter =
    "Lista audio (*.m3u)|*.m3u|MIDI Files (*.mid; *.rmi)|*.mid; *.rmi|Tutti i file (*.*)|*.*";

// Opens files into the play list. emptyList -1 (Open): what is chosen replaces
// the list and entry 1 plays. emptyList 0 (Add): it is appended and nothing
// starts. An empty fileName asks the user with the dialog (one file, or for Add
// several); otherwise fileName is taken as the answer without a dialog. A name
// whose extension is ".m3u" in any letter case is read as a play list. Every
// failure is shown in an information box and ends the method; what was done
// before it stays.
void OpenFiles(PlaylistWindow& window, SongEngine& engine, CmDlg& dialog, std::int16_t emptyList,
               const std::string& fileName);

// OpenFiles without its information box: a failure reaches the caller, and
// what was done before it stays. For callers that open many names at once
// and must tell one failure from another.
void OpenFilesOrRaise(PlaylistWindow& window, SongEngine& engine, CmDlg& dialog, std::int16_t emptyList,
                      const std::string& fileName);

// The Open command: OpenFiles as Open with the dialog, then the port box is
// disabled whatever happened.
void OpenCommand(PlaylistWindow& window, SongEngine& engine, CmDlg& dialog);

// The Add command: OpenFiles as Add with the dialog.
void AddCommand(PlaylistWindow& window, SongEngine& engine, CmDlg& dialog);

}  // namespace MdlCodice
}  // namespace tw
