#pragma once

namespace tw {

class PlayerControl;

// Starts the player's half of the window's load (the engine, the port box,
// the command line's song: FrmPlayer::LoadPlayer) once the window's first
// picture is on the screen, so that the window appears without waiting for
// the music platform, which a thread of its own is still opening.
//
// Until then the window holds what would need the engine:
// - requests from outside (media controls, a second launch, drops) wait, and
//   run once the load is done;
// - a key, a click or the wheel in the window runs the load at once, before
//   the window takes it.
// A window that is not exposed at once (started minimized, or on another
// workspace) loads all the same after a quarter of a second: its song
// should play. Call once, on the GUI thread, right after the window is
// shown.
void LoadPlayerAfterFirstPicture(PlayerControl& control);

}  // namespace tw
