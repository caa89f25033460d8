#include "app/window/ActionGate.h"

#include <QTimer>

namespace tw {

namespace {

bool IsUsersInput(ActionGate::Entry entry) {
  return entry == ActionGate::Entry::Control || entry == ActionGate::Entry::Key;
}

// What the user does, and the load, which everything else waits for, do not
// queue behind what waits.
bool GoesFirst(ActionGate::Entry entry) {
  return IsUsersInput(entry) || entry == ActionGate::Entry::PostLoad;
}

}  // namespace

ActionGate::ActionGate(QObject* parent) : QObject(parent) {
  // The drain is posted, never run from here: the count falls to 0 while the
  // entry that showed the box is still on the stack.
  previousEndHandler_ = SetModalEndHandler([this] {
    if (!waiting_.empty()) {
      PostDrain();
    }
  });
}

ActionGate::~ActionGate() { SetModalEndHandler(std::move(previousEndHandler_)); }

bool ActionGate::Blocked(Entry entry) const {
  const int dialogs = OpenFileDialogCount();
  const int boxes = OpenModalCount() - dialogs;
  const bool running = running_ > 0;
  switch (entry) {
    case Entry::Control:
    case Entry::Key:
      return loadAwaited_;
    case Entry::Notification:
      return loadAwaited_ || boxes > 0 || (running && dialogs == 0);
    case Entry::OutsideRequest:
      return loadAwaited_ || boxes > 0 || dialogs > 0;
    case Entry::PostLoad:
      return running || boxes > 0 || dialogs > 0;
  }
  return true;
}

bool ActionGate::Refused(Entry entry) const { return closed_ && !IsUsersInput(entry); }

bool ActionGate::Busy() const { return loadAwaited_ || running_ > 0 || OpenModalCount() > 0; }

void ActionGate::Enter(Entry entry, std::function<void()> action) {
  if (Refused(entry)) {
    return;
  }
  // A running entry's own steps do not queue behind what waits either;
  // everything else keeps the order it came in.
  const bool behindOthers = !GoesFirst(entry) && running_ == 0 && !waiting_.empty();
  if (!Blocked(entry) && !behindOthers) {
    Run(action);
    return;
  }
  Keep(entry, std::move(action));
}

void ActionGate::EnterLater(Entry entry, std::function<void()> action) {
  if (Refused(entry)) {
    return;
  }
  Keep(entry, std::move(action));
}

void ActionGate::AwaitLoad() { loadAwaited_ = true; }

void ActionGate::LoadDone() {
  loadAwaited_ = false;
  if (!waiting_.empty()) {
    PostDrain();
  }
}

void ActionGate::Close() {
  closed_ = true;
  std::erase_if(waiting_, [](const Waiting& w) { return !IsUsersInput(w.entry); });
}

void ActionGate::Run(const std::function<void()>& action) {
  ++running_;
  struct Done {
    ActionGate& gate;
    ~Done() {
      if (--gate.running_ == 0 && !gate.waiting_.empty()) {
        gate.PostDrain();
      }
    }
  } const done{*this};
  action();
}

void ActionGate::Keep(Entry entry, std::function<void()> action) {
  if (entry == Entry::PostLoad) {
    waiting_.push_front({entry, std::move(action)});
  } else {
    waiting_.push_back({entry, std::move(action)});
  }
  // A box that is open posts the drain when it closes.
  if (OpenModalCount() == 0) {
    PostDrain();
  }
}

void ActionGate::PostDrain() {
  if (drainPosted_) {
    return;
  }
  drainPosted_ = true;
  QTimer::singleShot(0, this, [this] {
    drainPosted_ = false;
    Drain();
  });
}

// Reached from the event loop only, or from a box's nested loop, where what
// the table lets through still runs. An entry that opens a box keeps the
// rest waiting; the box's close posts the drain again.
void ActionGate::Drain() {
  while (!waiting_.empty() && !Blocked(waiting_.front().entry)) {
    if (Refused(waiting_.front().entry)) {
      waiting_.pop_front();
      continue;
    }
    std::function<void()> action = std::move(waiting_.front().action);
    waiting_.pop_front();
    Run(action);
  }
}

}  // namespace tw
