/*
 * Builds one PlayerControl for the window, attaches shortcuts, file dropping, control descriptions
 * and the lyrics view, and returns the control.
 */
#include "app/Desktop.h"

#include "app/Accessibility.h"
#include "app/DropTarget.h"
#include "app/FrmPlayer.h"
#include "app/LyricsView.h"
#include "app/PlayerControl.h"
#include "app/Shortcuts.h"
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
