#pragma once

#include <QObject>

namespace tw {

class PlayerControl;

// The window's keys: Space plays and pauses, Ctrl+O opens, Ctrl+S saves,
// Ctrl+Q closes the window. The two knobs take the keyboard focus (Tab or a
// click); the arrow keys move the focused one a twentieth of its travel,
// Page Up and Page Down a fifth, Home and End to its ends, and the mouse
// wheel over a knob a twentieth a notch. The volume knob moves at any time,
// the seek knob while a song plays. Every move is the knob's drag command.
class Shortcuts : public QObject {
  Q_OBJECT

 public:
  explicit Shortcuts(PlayerControl& control);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Step(QObject* knob, double fraction);

  PlayerControl& control_;
};

}  // namespace tw
