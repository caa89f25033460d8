// The transport and the sliders. The Stop command is here because closing
// runs it; the others are the places where Play, Pause, the end of a song,
// the list's keys and double clicks, the position display and the two knobs'
// drags are written. A command that moves to a file of its own leaves this
// one.

#include <QComboBox>

#include "app/FrmPlayer.h"
#include "engine/MdlDirectX7.h"
#include "common/Numeric.h"
#include "widgets/imgbtn/ImgBtn.h"

namespace tw {

// Stop: the engine stops (and reports its own failures), the buttons show
// the Stopped state and the port can be chosen again. The information panel
// and the seek knob keep what they showed.
void FrmPlayer::CmdStop_Click() {
  MdlDirectX7::StopSong();
  CmdStop->SetValue(kTrue);
  CmdPlay->SetValue(kFalse);
  CmdPause->SetValue(kFalse);
  CmbPort->setEnabled(true);
}

}  // namespace tw
