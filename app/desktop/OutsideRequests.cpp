#include "app/desktop/OutsideRequests.h"

#include <QTimer>

#include "platform/dialogs/ModalScope.h"

namespace tw {

namespace {

class Running {
 public:
  explicit Running(int& count) : count_(count) { ++count_; }
  ~Running() { --count_; }
  Running(const Running&) = delete;
  Running& operator=(const Running&) = delete;

 private:
  int& count_;
};

}  // namespace

OutsideRequests::OutsideRequests(QObject* parent) : QObject(parent) {
  // The drain is posted, never run from here: the count falls to 0 while the
  // command that showed the box is still on the stack.
  previousEndHandler_ = SetModalEndHandler([this] {
    if (!waiting_.empty()) {
      PostDrain();
    }
  });
}

OutsideRequests::~OutsideRequests() { SetModalEndHandler(std::move(previousEndHandler_)); }

void OutsideRequests::Run(std::function<void()> request) {
  if (closed_) {
    return;
  }
  if (held_ == 0 && OpenModalCount() == 0 && (running_ > 0 || waiting_.empty())) {
    const Running running(running_);
    request();
    return;
  }
  waiting_.push_back(std::move(request));
  if (OpenModalCount() == 0) {
    PostDrain();  // others wait for a drain already posted
  }
}

void OutsideRequests::RunLater(std::function<void()> request) {
  if (closed_) {
    return;
  }
  waiting_.push_back(std::move(request));
  if (OpenModalCount() == 0) {
    PostDrain();
  }
}

void OutsideRequests::Close() {
  closed_ = true;
  waiting_.clear();
}

void OutsideRequests::Hold() { ++held_; }

void OutsideRequests::Release() {
  if (held_ > 0 && --held_ == 0 && !waiting_.empty() && OpenModalCount() == 0) {
    PostDrain();
  }
}

void OutsideRequests::PostDrain() {
  if (drainPosted_) {
    return;
  }
  drainPosted_ = true;
  QTimer::singleShot(0, this, [this] {
    drainPosted_ = false;
    Drain();
  });
}

// Reached from the event loop only. A box opened by one request keeps the
// rest waiting; its close posts the drain again.
void OutsideRequests::Drain() {
  while (!closed_ && held_ == 0 && running_ == 0 && OpenModalCount() == 0 && !waiting_.empty()) {
    std::function<void()> request = std::move(waiting_.front());
    waiting_.pop_front();
    const Running running(running_);
    request();
  }
}

}  // namespace tw
