#pragma once

#include <QObject>

namespace tw {

class FrmPlayer;
class PlayerControl;

// Files and M3U lists dropped on the player window are added to the list as
// Add adds them; a list that was empty starts playing its first entry. What
// cannot be read (a missing file, one without read access, a folder, an
// address that is no local file) is refused with the message Add would
// give, and the rest is added. A SoundFont (.sf2, .sf3) becomes the
// synthesizer's sound instead (the engine's UseSoundFont). A drop is a request
// from outside the window: it waits while a command of the window runs
// (PlayerControl).
class DropTarget : public QObject {
  Q_OBJECT

 public:
  explicit DropTarget(PlayerControl& control);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  PlayerControl& control_;
  FrmPlayer& window_;
};

}  // namespace tw
