#include "app/desktop/TerminationSignals.h"

#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QEvent>
#include <QSocketNotifier>
#include <QWidget>
#include <csignal>

namespace tw {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

// The handler may only do what is safe in a signal handler: it writes one byte
// to a pipe, and the GUI thread does the rest from its event loop.
int wakeWrite = -1;

void OnSignal(int) {
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = ::write(wakeWrite, &byte, 1);
}

void SetHandlers(void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (const int signal : kSignals) {
    ::sigaction(signal, &action, nullptr);
  }
}

// Once the window is closing, the event loop that would read the pipe may
// never run again: closing and what follows it (the engine's and the
// synthesizer's shutdown) can wait on a hung sound server or a SoundFont
// still loading. From then on a request to end takes the signal's own
// action and the program ends at once, as a user who asks again expects.
class ClosingWatch : public QObject {
 public:
  explicit ClosingWatch(QWidget& window) : QObject(&window) {
    window.installEventFilter(this);
    connect(qApp, &QCoreApplication::aboutToQuit, this, [] { SetHandlers(SIG_DFL); });
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Close) {
      SetHandlers(SIG_DFL);
    }
    return false;
  }
};

}  // namespace

void CloseOnTerminationSignals(QWidget& window) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
    return;  // the signals keep their default action
  }
  wakeWrite = fds[1];
  auto* notifier = new QSocketNotifier(fds[0], QSocketNotifier::Read, &window);
  QObject::connect(notifier, &QSocketNotifier::activated, &window, [&window, readEnd = fds[0]] {
    char bytes[16];
    while (::read(readEnd, bytes, sizeof bytes) > 0) {
    }
    // Should closing hang, the next request is not caught.
    SetHandlers(SIG_DFL);
    // An open message box would keep the program running after the window
    // has gone: it is answered as if the user had closed it.
    while (QWidget* modal = QApplication::activeModalWidget()) {
      modal->close();
      if (QApplication::activeModalWidget() == modal) {
        break;
      }
    }
    window.close();
  });
  new ClosingWatch(window);
  SetHandlers(OnSignal);
}

}  // namespace tw
