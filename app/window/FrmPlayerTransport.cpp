// FrmPlayer's transport: the Stop, Pause and Play commands, the end of a
// song (DXCallback) with the notifications held while a command runs, and
// the play list's double click and keys (Enter plays, Delete removes).
//
// The transport state is the Value of CmdPlay, CmdPause and CmdStop; the
// commands write those values in a fixed order, and code that writes a Value
// raises no Click.

#include <QComboBox>
#include <QListWidget>
#include <QTimer>
#include <algorithm>

#include "app/window/FrmPlayer.h"
#include "common/Error.h"
#include "common/Numeric.h"
#include "platform/dialogs/ErrorTrap.h"
#include "platform/dialogs/MsgBox.h"
#include "playlist/MdlCodice.h"
#include "playlist/PlayEntry.h"
#include "widgets/imgbtn/ImgBtn.h"

namespace tw {

namespace {

constexpr std::int16_t kKeyEnter = 13;
constexpr std::int16_t kKeyDelete = 46;

const char* const kSelectSong = "Selezionare una musica";
const char* const kPlayFirst = "Devi prima suonare una musica";
const char* const kUnknownEvent = "Evento non riconosciuto: ";
const char* const kUnknownEventTitle = "Informazione";

// The list's selected row, or -1 when none is selected. The current row of
// a QListWidget can outlive its selection (after a row was removed), so the
// selection itself decides.
int SelectedRow(const QListWidget& list) {
  const QList<QListWidgetItem*> selected = list.selectedItems();
  return selected.isEmpty() ? -1 : list.row(selected.front());
}

std::int16_t ToIndex(int value) {
  if (value < 0 || value > 32767) {
    RaiseOverflow();
  }
  return static_cast<std::int16_t>(value);
}

// The entry after CurrentIndex, counted in 32 bits: after the last entry of a
// full list (32767) comes one past its end, like after the last of any other
// list, where 16 bits would overflow and leave the turn on the last entry.
int NextIndex() { return MdlCodice::CurrentIndex + 1; }

// CurrentIndex takes the next index; one that 16 bits cannot hold is past the
// end of every list, and CurrentIndex stays on the last entry.
void SetCurrentIndex(int index) {
  MdlCodice::CurrentIndex = static_cast<std::int16_t>(std::min(index, 32767));
}

}  // namespace

// While a transport command runs, the engine's notifications wait. A command
// can only be re-entered through the nested event loop of one of its modal
// message boxes; a song's end arriving then would stop and start songs under a
// command that has not finished. The notifications stay in the engine's queue
// and the window counts the calls it put off; they are made once the
// outermost command has returned to the event loop. By then a song the
// command started has taken back the end of the song before it, so a held end
// acts only when its song is still the current one. Timer ticks are not held:
// they only read the engine and show what they read.
class FrmPlayer::TransportScope {
 public:
  explicit TransportScope(FrmPlayer& window) : window_(window) { ++window_.transportDepth_; }
  ~TransportScope() {
    if (--window_.transportDepth_ == 0 && window_.heldNotifications_ > 0) {
      // The window as context: a window closed meanwhile gets no call.
      QTimer::singleShot(0, &window_, [w = &window_] { w->ReleaseHeldNotifications(); });
    }
  }
  TransportScope(const TransportScope&) = delete;
  TransportScope& operator=(const TransportScope&) = delete;

 private:
  FrmPlayer& window_;
};

void FrmPlayer::ReleaseHeldNotifications() {
  while (transportDepth_ == 0 && heldNotifications_ > 0) {
    --heldNotifications_;
    DXCallback(heldEventId_);
  }
}

// Stop: the engine stops (and reports its own failures), the buttons show
// the Stopped state and the port can be chosen again. The information panel
// and the seek knob keep what they showed. Closing the window runs it too.
void FrmPlayer::CmdStop_Click() {
  engine_.StopSong();
  CmdStop->SetValue(kTrue);
  CmdPlay->SetValue(kFalse);
  CmdPause->SetValue(kFalse);
  CmbPort->setEnabled(true);
}

// Pause: while nothing plays it only says so; otherwise CmdPause's Value,
// already flipped by the click (or cleared by the Play command), says whether
// to pause or to play on. A failure is shown and the buttons keep what they
// had when it struck.
void FrmPlayer::CmdPause_Click() {
  const TransportScope scope(*this);
  Trapped([&] {
    if (CmdPlay->Value() != kTrue && CmdPause->Value() == kTrue) {
      MsgBox(kPlayFirst, kVbInformation);
      CmdPause->SetValue(kFalse);
    } else if (CmdPause->Value() == kTrue) {
      engine_.PauseSong(true);
      CmdStop->SetValue(kFalse);
      CmdPlay->SetValue(kFalse);
    } else {
      engine_.PauseSong(false);
      CmdStop->SetValue(kFalse);
      CmdPlay->SetValue(kTrue);
    }
  });
}

// Play: a paused song plays on; otherwise the selected entry starts, and an
// entry that fails (PlayEntry has shown why) passes the turn to the next one,
// wrapping to the first with Loop on.
void FrmPlayer::CmdPlay_Click() {
  const TransportScope scope(*this);
  CmbPort->setEnabled(false);
  if (CmdPause->Value() == kTrue) {
    CmdPause->SetValue(kFalse);
    CmdPause_Click();
    return;
  }
  const int selected = SelectedRow(*LstFiles);
  if (selected < 0) {
    MsgBox(kSelectSong, kVbInformation);
    CmdStop_Click();
    return;
  }

  // Each failing step is shown by the window's error trap and the next one
  // runs. The two tests of the wrap start out as holding, so that a test that
  // fails carries on as if it had held: wrapping to the first entry, or
  // stopping.
  Trapped([&] { MdlCodice::CurrentIndex = ToIndex(selected + 1); });
  // With Loop on and no entry that plays, the turn would go round the list
  // for ever, one message after another: one full pass without success stops.
  int failures = 0;
  for (;;) {
    if (MdlCodice::PlayEntry(*this, engine_) == kTrue) {
      return;
    }
    ++failures;
    int next = NextIndex();
    SetCurrentIndex(next);
    bool wrap = true;
    Trapped([&] { wrap = next > LstFiles->count() && CmdLoop->Value() == kTrue; });
    if (wrap) {
      next = 1;
      SetCurrentIndex(next);
    } else {
      bool past = true;
      Trapped([&] { past = next > LstFiles->count(); });
      if (past) {
        CmdStop_Click();
        return;
      }
    }
    if (failures >= LstFiles->count()) {
      CmdStop_Click();
      return;
    }
    Trapped([&] { SelectListRow(next - 1); });
  }
}

// The engine's notifications. Only the end of a song matters: the next entry
// (or the first, with Loop on) plays after a Stop, which also rebuilds the
// engine's performance. An entry that fails to play is not retried.
void FrmPlayer::DXCallback(std::int32_t eventid) {
  if (transportDepth_ > 0) {
    ++heldNotifications_;
    heldEventId_ = eventid;
    return;
  }
  const TransportScope scope(*this);
  // A failure here has no command to report it: it is shown, so that it does
  // not end the program from inside the event loop.
  Trapped([&] {
    DMUS_NOTIFICATION_PMSG record{};
    try {
      engine_.ReadNotification(record);
    } catch (const Error& e) {
      // The platform has no sound left to play with: the song stops as the
      // Stop command stops it (buttons, timer, media controls), and then the
      // trap tells the user why.
      if (e.Number() == kErrNoSound) {
        CmdStop_Click();
      }
      throw;
    }
    switch (record.NotificationOption) {
      case kSegmentEnded: {
        int next = NextIndex();
        if (next > LstFiles->count() && CmdLoop->Value() == kTrue) {
          next = 1;
        }
        SetCurrentIndex(next);
        CmdStop_Click();
        if (next <= LstFiles->count()) {
          MdlCodice::PlayEntry(*this, engine_);
        }
        break;
      }
      case kSegmentStarted:
      case kSegmentAborted:
      case kSegmentAlmostEnded:
        break;
      default:
        MsgBox(kUnknownEvent + std::to_string(eventid), kVbInformation, kUnknownEventTitle);
        break;
    }
  });
}

void FrmPlayer::LstFiles_DblClick() { CmdPlay_Click(); }

// Delete removes the selected entry and its row; what plays, CurrentIndex and
// the information panel stay as they are. Enter plays the selected row.
void FrmPlayer::LstFiles_KeyDown(std::int16_t KeyCode, std::int16_t /*Shift*/) {
  if (KeyCode == kKeyEnter) {
    CmdPlay_Click();
    return;
  }
  if (KeyCode != kKeyDelete) {
    return;
  }
  const TransportScope scope(*this);
  const int row = SelectedRow(*LstFiles);
  if (row < 0) {
    MsgBox(kSelectSong, kVbInformation);
    return;
  }
  Trapped([&] { MdlCodice::RemoveEntry(*this, row + 1); });
  // The removed row leaves no row selected: Delete again asks for a choice
  // rather than removing a row the user did not pick.
  LstFiles->clearSelection();
}

}  // namespace tw
