/*
 * Two file-wide counts, of all open boxes and dialogs and of file dialogs, rise and fall with each
 * ModalScope's life. When the last one closes, the installed end handler runs.
 */
#include "platform/dialogs/ModalScope.h"

namespace tw {

namespace {

int openCount = 0;
int openFileDialogs = 0;

ModalEndHandler& EndHandler() {
  static ModalEndHandler handler;
  return handler;
}

}  // namespace

int OpenModalCount() { return openCount; }
int OpenFileDialogCount() { return openFileDialogs; }

ModalEndHandler SetModalEndHandler(ModalEndHandler handler) {
  ModalEndHandler previous = std::move(EndHandler());
  EndHandler() = std::move(handler);
  return previous;
}

ModalScope::ModalScope(ModalKind kind) : kind_(kind) {
  ++openCount;
  if (kind_ == ModalKind::FileDialog) {
    ++openFileDialogs;
  }
}

ModalScope::~ModalScope() {
  if (kind_ == ModalKind::FileDialog) {
    --openFileDialogs;
  }
  // Only the fall to 0 runs the handler, so nested scopes run it once, when the outermost ends.
  if (--openCount == 0) {
    // Copied first: the handler may install another one while it runs.
    const ModalEndHandler handler = EndHandler();
    if (handler) {
      handler();
    }
  }
}

}  // namespace tw
