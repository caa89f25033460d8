#include "app/desktop/FocusMark.h"

#include <QApplication>
#include <QPainter>

#include "app/window/DrawnItems.h"
#include "app/window/FrmPlayer.h"
#include "widgets/imgbtn/ImgBtn.h"

namespace tw {

// A child of the window itself, not of the mark: the window ends the
// helpers that watch its controls first, while it is still whole.
class FocusMark::Watcher : public QObject {
 public:
  Watcher(FocusMark& mark, FrmPlayer& window) : QObject(&window), mark_(mark) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    mark_.Observe(watched, event);
    return false;
  }

 private:
  FocusMark& mark_;
};

FocusMark::FocusMark(FrmPlayer& window) : QFocusFrame(&window), window_(window) {
  setObjectName(QStringLiteral("FocusMark"));
  // Shown only around a control: a child left as it is would show with the
  // window, at Qt's default place and size.
  hide();
  // Keys and presses reach the focused control, not the window: the
  // application's stream is watched for those of this window.
  watcher_ = new Watcher(*this, window);
  qApp->installEventFilter(watcher_);
}

FocusMark::~FocusMark() { delete watcher_.data(); }

bool FocusMark::Wants(const QWidget* control) const {
  return control != nullptr &&
         (control == window_.ImgVolume || control == window_.ImgSeek ||
          (qobject_cast<const ImgBtn*>(control) != nullptr && control->parentWidget() == &window_));
}

void FocusMark::Follow() {
  QWidget* focused = window_.focusWidget();
  QWidget* wanted =
      keyboardCues_ && focused != nullptr && focused->hasFocus() && Wants(focused) ? focused : nullptr;
  if (wanted != widget()) {
    setWidget(wanted);
  }
}

void FocusMark::Observe(const QObject* watched, const QEvent* event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::KeyPress && type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick &&
      type != QEvent::FocusIn && type != QEvent::FocusOut) {
    return;
  }
  const auto* target = qobject_cast<const QWidget*>(watched);
  if (target == nullptr || target->window() != &window_) {
    return;
  }
  if (type == QEvent::KeyPress) {
    keyboardCues_ = true;
  } else if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) {
    keyboardCues_ = false;
  }
  Follow();
}

// Qt's focus frame masks itself to a ring around the control; the ring is
// painted here in two tones.
void FocusMark::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QRect outer = rect();
  p.setPen(Qt::NoPen);
  p.fillRect(outer, Qt::black);
  p.fillRect(outer.adjusted(1, 1, -1, -1), Qt::white);
}

}  // namespace tw
