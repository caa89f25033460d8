#pragma once

#include <QObject>
#include <string>

class QTimer;

namespace tw {

class LyricsWindow;
class PlayerControl;

// The lyrics window as the player drives it: Ctrl+T on the player window
// opens and closes it, and whether it is open is kept across runs (see
// settings/LyricsWindowState.h). It follows the song from the engine's
// position: a timer ticks only while the window is open and a song plays;
// a pause, a seek, a stop and the next song show at once. Nothing runs while
// the window is closed or the player idle. GUI thread only.
class LyricsView : public QObject {
  Q_OBJECT

 public:
  // statePath: the file that keeps whether the window is open; empty keeps
  // nothing. The window opens at once when the file says it was open.
  LyricsView(PlayerControl& control, std::string statePath);

  LyricsWindow& Window() const noexcept { return *window_; }
  // The key's action: opens the window when it is closed, else closes it.
  void Toggle();
  bool TimerRunning() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Show();
  void SetOpen(bool open);
  void Follow();
  void Tick();

  PlayerControl& control_;
  std::string statePath_;
  LyricsWindow* window_ = nullptr;
  QTimer* timer_ = nullptr;
  // The song whose words the window holds: its entry and path.
  bool haveSong_ = false;
  int songIndex_ = 0;
  std::string songPath_;
  // The position the last tick showed.
  double lastTick_ = 0;
  // Set while the player window closes: the lyrics window goes with it but
  // stays open in the kept state.
  bool playerClosing_ = false;
  bool placed_ = false;
};

}  // namespace tw
