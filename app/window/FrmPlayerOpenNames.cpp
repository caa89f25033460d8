// Several names at once: the command line with more than one argument, files
// dropped on the window, a second launch handing its files over. Each name
// goes through OpenFiles as an Add of that one name, so a play list adds its
// entries and a name that fails says why in the same words as Add.

#include <exception>

#include "app/window/FrmPlayer.h"
#include "common/Error.h"
#include "common/Numeric.h"
#include "engine/SongEngine.h"
#include "platform/dialogs/ErrorTrap.h"
#include "playlist/MdlCodice.h"
#include "playlist/OpenFiles.h"
#include "playlist/PlayEntry.h"

namespace tw {

namespace {

// A full list (32,767 entries) refuses every further entry with an overflow:
// a shell's "dir/*.mid" of 40,000 files would show thousands of boxes, one
// per name. The first overflow is said once and the names after it are left.
void AddEach(FrmPlayer& window, SongEngine& engine, const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    if (name.empty()) {
      continue;
    }
    try {
      MdlCodice::OpenFilesOrRaise(window, engine, window.CmDlg, kFalse, name);
    } catch (const std::exception& failure) {
      ShowCaughtFailure();
      const auto* error = dynamic_cast<const Error*>(&failure);
      if (error != nullptr && error->Number() == kErrOverflow) {
        return;
      }
    }
  }
}

void PlayFirst(FrmPlayer& window, SongEngine& engine) {
  if (window.ListRowCount() >= 1) {
    MdlCodice::CurrentIndex = 1;
    MdlCodice::PlayEntry(window, engine);
  }
}

}  // namespace

// As with Open, the song that plays goes on until entry 1 of the new list
// starts, and goes on when the new list is empty.
void FrmPlayer::OpenNames(const std::vector<std::string>& names) {
  MdlCodice::ClearEntries(*this);
  AddEach(*this, engine_, names);
  PlayFirst(*this, engine_);
}

void FrmPlayer::AddNames(const std::vector<std::string>& names) {
  const bool wasEmpty = ListRowCount() == 0;
  AddEach(*this, engine_, names);
  if (wasEmpty) {
    PlayFirst(*this, engine_);
  }
}

}  // namespace tw
