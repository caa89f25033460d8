#pragma once

#include <functional>

namespace tw {

// A message box or a file dialog waits for the user in a nested event loop,
// which delivers whatever else arrives meanwhile: calls over the session
// bus, drops, timers. The two seams (MsgBox, CmDlg) count the boxes and
// dialogs that wait, so that a request from outside the window can tell that
// a command is in the middle of its work and wait for it. GUI thread only.

enum class ModalKind { Box, FileDialog };

// How many message boxes and file dialogs wait for the user now, and how many
// of them are file dialogs: music goes on while the user chooses a file, so
// the window tells a dialog from a box.
int OpenModalCount();
int OpenFileDialogCount();

// Called each time the count falls back to 0, once the last box or dialog
// has returned and before the command that showed it goes on. The window's
// gate is its one user. Installs a handler and returns the one it replaces.
using ModalEndHandler = std::function<void()>;
ModalEndHandler SetModalEndHandler(ModalEndHandler handler);

// Counts one box or dialog for as long as it lives.
class ModalScope {
 public:
  explicit ModalScope(ModalKind kind = ModalKind::Box);
  ~ModalScope();
  ModalScope(const ModalScope&) = delete;
  ModalScope& operator=(const ModalScope&) = delete;

 private:
  ModalKind kind_;
};

}  // namespace tw
