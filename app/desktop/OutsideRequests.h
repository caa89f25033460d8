#pragma once

#include <QObject>
#include <deque>
#include <functional>

#include "platform/dialogs/ModalScope.h"

namespace tw {

// Requests that reach the window from outside it (media controls over the
// session bus, the hand-over of a second launch, drops) wait while a command
// of the window runs, and run afterwards in the order they came.
//
// A command runs from its start to its end without the event loop, but for
// the nested loops of its message boxes and file dialogs, which deliver what
// comes from outside. So a request that finds a box or a dialog open
// (OpenModalCount) is kept, and what was kept runs from the event loop itself
// once the last box has closed: by then the command that showed it has
// returned. A command therefore never finds the list, the file dialog's
// answer, the transport or the window changed under it by someone else:
// Save writes where the user chose, a Stop is not undone by the Play
// command's retry, and Quit does not close the window under a command.
//
// Requests run inside a request (a media key's Play that stops a paused song
// first) run at once. Termination signals do not come through here: they
// close the window whatever runs. Once the window has closed, whatever still
// waits is dropped. GUI thread only.
class OutsideRequests : public QObject {
  Q_OBJECT

 public:
  explicit OutsideRequests(QObject* parent);
  ~OutsideRequests() override;

  // Runs the request now when nothing runs and nothing waits, else keeps it.
  void Run(std::function<void()> request);
  // Keeps the request behind those that wait, to run from the event loop:
  // the caller is answered before anything of it runs.
  void RunLater(std::function<void()> request);
  // Drops what waits and refuses every later request: the window has closed.
  void Close();
  // Keeps every request waiting, even one made inside a request, until as
  // many Releases: the window is not ready for them yet (its load has not
  // finished).
  void Hold();
  void Release();

  std::size_t WaitingCount() const noexcept { return waiting_.size(); }

 private:
  void PostDrain();
  void Drain();

  ModalEndHandler previousEndHandler_;
  std::deque<std::function<void()>> waiting_;
  int running_ = 0;
  int held_ = 0;
  bool drainPosted_ = false;
  bool closed_ = false;
};

}  // namespace tw
