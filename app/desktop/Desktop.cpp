/*
 * Builds one PlayerControl for the window, then the shortcuts, drop target and lyrics view that
 * use it, describes the controls, and returns the control.
 */
#include "app/desktop/Desktop.h"

#include "app/desktop/Accessibility.h"
#include "app/desktop/DropTarget.h"
#include "app/desktop/LyricsView.h"
#include "app/desktop/PlayerControl.h"
#include "app/desktop/Shortcuts.h"
#include "app/window/FrmPlayer.h"
#include "settings/LyricsWindowState.h"

namespace tw {

PlayerControl& InstallDesktop(FrmPlayer& window) {
  auto* control = new PlayerControl(window);
  new Shortcuts(*control);
  new DropTarget(*control);
  DescribeControls(window);
  new LyricsView(*control, LyricsWindowStatePath());
  return *control;
}

}  // namespace tw
