/*
 * Binds the window's keys and lets its two knobs take the keyboard and the wheel. Space goes to
 * the control's PlayPause. Ctrl+O and Ctrl+S run the window's own Open and Save click handlers,
 * entered through its gate as keys. Ctrl+Q calls close on the window directly. Keys and wheel
 * turns on a focused knob become signed fractions of its travel, which Step hands to the control's
 * volume or seek step.
 */
#include "app/desktop/Shortcuts.h"

#include <QKeyEvent>
#include <QShortcut>
#include <QWheelEvent>

#include "app/desktop/PlayerControl.h"
#include "app/window/ActionGate.h"
#include "app/window/DrawnItems.h"
#include "app/window/FrmPlayer.h"

namespace tw {

namespace {

constexpr double kKeyStep = 0.05;
constexpr double kPageStep = 0.2;
constexpr double kWholeTrack = 1.0;
constexpr int kWheelNotch = 120;  // angle delta of one notch, in eighths of a degree

}  // namespace

Shortcuts::Shortcuts(PlayerControl& control) : QObject(&control), control_(control) {
  FrmPlayer& window = control_.Window();
  const auto bind = [&window](const QKeySequence& keys, auto action) {
    auto* shortcut = new QShortcut(keys, &window);
    QObject::connect(shortcut, &QShortcut::activated, &window, action);
  };
  bind(QKeySequence(Qt::Key_Space), [this] { control_.PlayPause(); });
  // The window's own commands, entered as the keys they are.
  const auto key = [&window](void (FrmPlayer::*command)()) {
    return [&window, command] {
      // The gate decides whether the command runs now; the entry kind says it came from a key.
      window.Gate().Enter(ActionGate::Entry::Key, [&window, command] { (window.*command)(); });
    };
  };
  bind(QKeySequence(Qt::CTRL | Qt::Key_O), key(&FrmPlayer::CmdOpen_Click));
  bind(QKeySequence(Qt::CTRL | Qt::Key_S), key(&FrmPlayer::CmdSave_Click));
  bind(QKeySequence(Qt::CTRL | Qt::Key_Q), [&window] { window.close(); });

  // StrongFocus lets Tab or a click focus a knob, so its key presses reach the filter below.
  for (QWidget* knob : {static_cast<QWidget*>(window.ImgVolume), static_cast<QWidget*>(window.ImgSeek)}) {
    knob->setFocusPolicy(Qt::StrongFocus);
    knob->installEventFilter(this);
  }
}

// The filter sits only on the two knobs, so anything that is not the volume knob is the seek knob.
void Shortcuts::Step(QObject* knob, double fraction) {
  if (knob == control_.Window().ImgVolume) {
    control_.StepVolumeKnob(fraction);
  } else {
    control_.StepSeekKnob(fraction);
  }
}

bool Shortcuts::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    switch (key->key()) {
      case Qt::Key_Left:
      case Qt::Key_Down:
        Step(watched, -kKeyStep);
        // Returning true keeps the knob's default key handling from acting on the same press.
        return true;
      case Qt::Key_Right:
      case Qt::Key_Up:
        Step(watched, kKeyStep);
        return true;
      case Qt::Key_PageDown:
        Step(watched, -kPageStep);
        return true;
      case Qt::Key_PageUp:
        Step(watched, kPageStep);
        return true;
      case Qt::Key_Home:
        Step(watched, -kWholeTrack);
        return true;
      case Qt::Key_End:
        Step(watched, kWholeTrack);
        return true;
      default:
        // Other keys, Space and the shortcuts among them, go on as usual.
        return false;
    }
  }
  if (event->type() == QEvent::Wheel) {
    const auto* wheel = static_cast<QWheelEvent*>(event);
    const QPoint delta = wheel->angleDelta();
    // The vertical turn wins; horizontal counts only when there is no vertical one. One notch
    // (120) gives 0.05, and a half notch (60) gives 0.025.
    const int notches = delta.y() != 0 ? delta.y() : delta.x();
    Step(watched, kKeyStep * notches / kWheelNotch);
    return true;
  }
  return false;
}

}  // namespace tw
