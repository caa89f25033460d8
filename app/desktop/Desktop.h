#pragma once

namespace tw {

class FrmPlayer;
class PlayerControl;

// What a desktop player offers beyond its window's own controls: the keys,
// drops of files, names for assistive tools. Returns the control that the
// session bus and a second launch drive the window through; it lives as long
// as the window.
PlayerControl& InstallDesktop(FrmPlayer& window);

}  // namespace tw
