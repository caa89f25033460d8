#pragma once

#include <QObject>
#include <deque>
#include <functional>

#include "platform/dialogs/ModalScope.h"

namespace tw {

// The one door through which everything that acts on the player comes, on
// the GUI thread: the window's controls (Timer1 among them), its keys, the
// engine's notifications, requests from outside the window (media controls
// over the session bus, a second launch, drops, screen readers) and the
// player's half of the load. Each entry either runs now or waits, and what
// waits runs from the event loop in the order it came, in one drain.
//
// The gate is busy while an entry runs, while a message box or a file dialog
// is open (their nested event loops deliver whatever else arrives), and
// until the load, when one is awaited. Who waits for what:
//
//   entry                 waits while
//   control, key          the load is awaited; never for a box or a dialog,
//                         which take the window's input while they are open
//   engine notification   the load is awaited, a box is open, or an entry
//                         runs outside a file dialog. Music goes on while a
//                         file dialog is open: a song's end still advances
//                         the list then, by design; a box (a command's
//                         failure, a question) holds it until the command
//                         that showed it has returned
//   outside request       the load is awaited, a box or a dialog is open
//   post-load step        an entry runs, a box or a dialog is open
//
// A notification or a request also waits while others wait before it, so
// nothing overtakes; but what an entry does itself while it runs and no box
// is open (a media key's Play that stops a paused song first, a command
// calling another) runs at once, as its own step. Until the load nothing but
// the user's input and the load itself runs, not even such a step.
//
// So a command never finds the list, the file dialog's answer, the transport
// or the window changed under it by someone else: Save writes where the user
// chose, a Stop is not undone by the Play command's retry, a song's end does
// not start a song under a command, and Quit does not close the window under
// a command. Termination signals do not come through here: they close the
// window whatever runs. Once the window has closed, whatever still waits is
// dropped and later entries but the user's are refused.
class ActionGate : public QObject {
  Q_OBJECT

 public:
  enum class Entry { Control, Key, Notification, OutsideRequest, PostLoad };

  explicit ActionGate(QObject* parent);
  ~ActionGate() override;
  ActionGate(const ActionGate&) = delete;
  ActionGate& operator=(const ActionGate&) = delete;

  // Runs the action now, or keeps it to run from the event loop.
  void Enter(Entry entry, std::function<void()> action);
  // Keeps the action behind those that wait, to run from the event loop even
  // when nothing else waits: the caller is answered first.
  void EnterLater(Entry entry, std::function<void()> action);

  // A load is coming: every entry but the user's and the load waits for it.
  void AwaitLoad();
  // The load has run (the post-load step, or the window's own Form_Load):
  // what waited for it runs from the event loop.
  void LoadDone();
  // Drops what waits and refuses every later entry but the user's: the
  // window has closed.
  void Close();

  bool Busy() const;
  std::size_t WaitingCount() const noexcept { return waiting_.size(); }

 private:
  struct Waiting {
    Entry entry;
    std::function<void()> action;
  };

  // The busy test, per entry, as the table above says; the order of what
  // waits is not part of it.
  bool Blocked(Entry entry) const;
  bool Refused(Entry entry) const;
  void Run(const std::function<void()>& action);
  void Keep(Entry entry, std::function<void()> action);
  void PostDrain();
  void Drain();

  ModalEndHandler previousEndHandler_;
  std::deque<Waiting> waiting_;
  int running_ = 0;
  bool loadAwaited_ = false;
  bool drainPosted_ = false;
  bool closed_ = false;
};

}  // namespace tw
