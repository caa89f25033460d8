#include "platform/dialogs/ModalScope.h"

namespace tw {

namespace {

int openCount = 0;

ModalEndHandler& EndHandler() {
  static ModalEndHandler handler;
  return handler;
}

}  // namespace

int OpenModalCount() { return openCount; }

ModalEndHandler SetModalEndHandler(ModalEndHandler handler) {
  ModalEndHandler previous = std::move(EndHandler());
  EndHandler() = std::move(handler);
  return previous;
}

ModalScope::ModalScope() { ++openCount; }

ModalScope::~ModalScope() {
  if (--openCount == 0) {
    // Copied first: the handler may install another one while it runs.
    const ModalEndHandler handler = EndHandler();
    if (handler) {
      handler();
    }
  }
}

}  // namespace tw
