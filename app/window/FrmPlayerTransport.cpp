// FrmPlayer's transport: the Stop, Pause and Play commands, the engine's
// notifications (DXCallback, through the window's gate) with the end of a
// song, and the play list's double click and keys (Enter plays, Delete
// removes).
//
// The transport state is the Value of CmdPlay, CmdPause and CmdStop; the
// commands write those values in a fixed order, and code that writes a Value
// raises no Click.

#include <QComboBox>
#include <QListWidget>
#include <QTimer>
#include <algorithm>
#include <variant>

#include "app/window/ActionGate.h"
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

// The engine's notifications come through the window's gate, which holds
// them while a command is in the middle of its work (ActionGate.h): a song's
// end arriving then would stop and start songs under it. By the time a held
// end is read, a song the command started has taken the end of the song
// before it out of the queue, so an end acts only on its own song.
void FrmPlayer::DXCallback(std::int32_t eventid) {
  gate_->Enter(ActionGate::Entry::Notification, [this, eventid] { HandleNotification(eventid); });
}

// Only the end of a song matters: the next entry (or the first, with Loop
// on) plays after a Stop, which also rebuilds the engine's performance. An
// entry that fails to play is not retried. The platform's news is shown; news
// that leaves no sound stops the song first, as the Stop command stops it
// (buttons, timer, media controls), and a warning comes beside the
// notification that is read next.
void FrmPlayer::HandleNotification(std::int32_t eventid) {
  // A failure here has no command to report it: it is shown, so that it does
  // not end the program from inside the event loop.
  Trapped([&] {
    EngineNotification read = engine_.ReadNotification();
    if (const auto* notice = std::get_if<EngineNotice>(&read)) {
      if (notice->Number == kErrNoSound) {
        CmdStop_Click();
      }
      MsgBox(notice->Text, kVbInformation, notice->Title);
      if (notice->Number != kErrSongBankRefused) {
        return;
      }
      read = engine_.ReadNotification();
    }
    const auto* record = std::get_if<DMUS_NOTIFICATION_PMSG>(&read);
    if (record == nullptr) {
      return;
    }
    switch (record->NotificationOption) {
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
