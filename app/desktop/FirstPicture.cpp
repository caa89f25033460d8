#include "app/desktop/FirstPicture.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWindow>
#include <chrono>

#include "app/desktop/PlayerControl.h"
#include "app/window/FrmPlayer.h"

namespace tw {

namespace {

// A window that the screen has not shown by then loads all the same.
constexpr std::chrono::milliseconds kUnexposedLoad{250};

bool IsInput(QEvent::Type type) {
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::Wheel:
      return true;
    default:
      return false;
  }
}

class FirstPicture : public QObject {
 public:
  explicit FirstPicture(PlayerControl& control) : QObject(&control), control_(control) {
    control_.HoldRequests();
    // The application's filter sees the window's exposure and every key and
    // click, whichever widget of the window they are for.
    QApplication::instance()->installEventFilter(this);
    QTimer::singleShot(kUnexposedLoad, this, &FirstPicture::Load);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Expose) {
      const QWindow* window = control_.Window().windowHandle();
      // Qt paints a widget window while it handles its exposure, so a call
      // queued from here runs once the first picture is drawn and sent.
      if (watched == window && window->isExposed()) {
        QTimer::singleShot(0, this, &FirstPicture::Load);
      }
    } else if (IsInput(event->type())) {
      Load();
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  void Load() {
    if (done_) {
      return;
    }
    done_ = true;
    QApplication::instance()->removeEventFilter(this);
    control_.Window().LoadPlayer();
    control_.ReleaseRequests();
    deleteLater();
  }

  PlayerControl& control_;
  bool done_ = false;
};

}  // namespace

void LoadPlayerAfterFirstPicture(PlayerControl& control) { new FirstPicture(control); }

}  // namespace tw
