#include "app/Desktop.h"

#include "app/Accessibility.h"
#include "app/DropTarget.h"
#include "app/FrmPlayer.h"
#include "app/PlayerControl.h"
#include "app/Shortcuts.h"

namespace tw {

PlayerControl& InstallDesktop(FrmPlayer& window) {
  auto* control = new PlayerControl(window);
  new Shortcuts(*control);
  new DropTarget(*control);
  DescribeControls(window);
  return *control;
}

}  // namespace tw
