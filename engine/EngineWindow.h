#pragma once

#include <cstdint>

namespace tw {

class DirectXEvent;

// The engine's three reaches into the player window: its handle, the receiver
// of notifications, and the position timer switched off and on. The window
// implements this; tests use a fake. Called on the GUI thread only.
class EngineWindow {
 public:
  virtual ~EngineWindow() = default;
  virtual std::uintptr_t WindowHandle() = 0;
  virtual DirectXEvent* EventReceiver() = 0;
  // The position timer (Timer1: the position box and the seek knob follow
  // the song while it runs). Every place that switches it, so that a reader
  // finds them all:
  //   on   playlist/PlayEntry.cpp      PlayEntry, once the song plays
  //        engine/MdlDirectX7.cpp      PauseSong(false), the resume
  //        engine/MdlDirectX7.cpp      SeekToTicks with restart 1, after the
  //                                    song restarted at the new point
  //   off  engine/MdlDirectX7.cpp      StopSong
  //        engine/MdlDirectX7.cpp      PauseSong(true)
  //        engine/MdlDirectX7.cpp      SeekToTicks with restart 1, while the
  //                                    song restarts (SeekSong, SeekSeconds)
  //        app/window/FrmPlayerPositionTimer.cpp  Timer1_Timer, a tick that
  //                                    fails stops the display before its box
  // The engine switches it through SetTimer1 in MdlDirectX7.cpp, in the
  // operations the window's commands call through its PlayerEngine
  // (SongEngine.h); the play list through PlaylistWindow, which the window
  // implements with this same member. Nothing else switches it: the desktop
  // reaches it only through the window's commands. Switching on a timer that
  // runs leaves it on its beat.
  virtual void SetTimer1Enabled(bool enabled) = 0;
};

}  // namespace tw
