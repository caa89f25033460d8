#pragma once

#include <QFocusFrame>
#include <QPointer>

namespace tw {

class FrmPlayer;

// The mark around the focused picture button or knob, which draw no focus of
// their own (the list, the boxes and the port box draw theirs). It is a ring
// two pixels wide just outside the control, black outside and white inside so
// that it shows on the grey panels and the black one alike, and it leaves the
// control's own pixels alone.
//
// Like the keyboard cues of other desktops, it shows once the keyboard is
// used in the window and goes with the next mouse press there: someone who
// only uses the mouse sees the window as it always was (a click on a knob
// still takes the focus, unmarked). Qt's focus frame keeps it at the control
// as the control moves, and assistive tools do not list it.
class FocusMark : public QFocusFrame {
  Q_OBJECT

 public:
  explicit FocusMark(FrmPlayer& window);
  ~FocusMark() override;

  // The control now marked, or null.
  QWidget* Marked() const { return widget(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // Watches the application's events for the window's keys, presses and
  // focus changes. Its own object: the frame's event filter is what keeps
  // the frame at its control.
  class Watcher;

  void Observe(const QObject* watched, const QEvent* event);
  bool Wants(const QWidget* control) const;
  void Follow();

  FrmPlayer& window_;
  QPointer<Watcher> watcher_;
  bool keyboardCues_ = false;
};

}  // namespace tw
