/*
 * A single process-wide handler, kept in a function-local static, answers every message box;
 * MsgBox calls a copy of it while a ModalScope object lives, and with none installed writes the
 * request to stderr and answers OK.
 */
#include "platform/dialogs/MsgBox.h"

#include <cstdio>

#include "platform/dialogs/ModalScope.h"

namespace tw {

namespace {
MsgBoxHandler& Handler() {
  static MsgBoxHandler handler;
  return handler;
}
}  // namespace

int MsgBox(const std::string& text, int style, const std::string& title) {
  // An empty title is replaced by kAppTitle here, so handlers and stderr always receive a title.
  MsgBoxRequest request{text, style, title.empty() ? std::string(kAppTitle) : title};
  // Copy first: a handler may install another one while it runs.
  MsgBoxHandler handler = Handler();
  if (handler) {
    const ModalScope open;
    return handler(request);
  }
  std::fprintf(stderr, "%s: %s\n", request.Title.c_str(), request.Text.c_str());
  return kVbOk;
}

MsgBoxHandler SetMsgBoxHandler(MsgBoxHandler handler) {
  MsgBoxHandler previous = std::move(Handler());
  Handler() = std::move(handler);
  return previous;
}

}  // namespace tw
