#include "app/desktop/PlayerControl.h"

#include <QAbstractItemModel>
#include <QEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "app/desktop/OutsideRequests.h"
#include "app/window/DisplayText.h"
#include "app/window/DrawnItems.h"
#include "app/window/FrmPlayer.h"
#include "common/Error.h"
#include "common/Numeric.h"
#include "engine/MdlDirectX7.h"
#include "platform/dialogs/ErrorTrap.h"
#include "platform/dialogs/MsgBox.h"
#include "platform/midifile/SongTitle.h"
#include "playlist/MdlCodice.h"
#include "playlist/PlaylistFile.h"
#include "widgets/imgbtn/ImgBtn.h"

namespace tw {

namespace {

constexpr double kMicrosPerSecond = 1e6;
constexpr std::int16_t kLeftButton = 1;

// A click on a toggle: its Value flips, then its Click handler runs.
void ClickToggle(FrmPlayer& window, ImgBtn& button, void (FrmPlayer::*command)()) {
  button.SetValue(button.Value() == kTrue ? kFalse : kTrue);
  (window.*command)();
}

}  // namespace

PlayerControl::PlayerControl(FrmPlayer& window)
    : QObject(&window), window_(window), requests_(new OutsideRequests(this)) {
  for (ImgBtn* button : {window_.CmdPlay, window_.CmdPause, window_.CmdStop, window_.CmdLoop}) {
    connect(button, &ImgBtn::PropertyChanged, this, [this](const std::string&) { NoteChange(); });
    // A user's click flips the Value without a notification of its own.
    connect(button, &ImgBtn::Click, this, &PlayerControl::NoteChange);
  }
  connect(window_.TxtFile, &QLineEdit::textChanged, this, &PlayerControl::NoteChange);
  QAbstractItemModel* rows = window_.LstFiles->model();
  connect(rows, &QAbstractItemModel::rowsInserted, this, &PlayerControl::NoteChange);
  // An emptied list (a new one is loaded) or a removed row renumbers the
  // entries: a song started after that is another track, even at the same
  // number.
  const auto renumbered = [this] {
    ++listGeneration_;
    NoteChange();
  };
  connect(rows, &QAbstractItemModel::rowsRemoved, this, renumbered);
  connect(rows, &QAbstractItemModel::modelReset, this, renumbered);
  // The volume knob moves by drags, keys, the settings and this class alike.
  window_.ImgVolume->installEventFilter(this);
  // The window never refuses to close; what waits then has no window to act on.
  window_.installEventFilter(this);
}

bool PlayerControl::eventFilter(QObject* watched, QEvent* event) {
  if (watched == window_.ImgVolume && event->type() == QEvent::Move) {
    NoteChange();
  } else if (watched == &window_ && event->type() == QEvent::Close) {
    requests_->Close();
  }
  return QObject::eventFilter(watched, event);
}

void PlayerControl::NoteChange() {
  // The song that plays is taken when the Play button shows it playing:
  // PlayEntry presses it last, after TxtFile shows the new song.
  if (window_.CmdPlay->Value() == kTrue) {
    const std::string path = PlayingPath();
    if (!track_.Loaded || path != track_.Path || MdlCodice::CurrentIndex != track_.Index ||
        listGeneration_ != track_.List) {
      track_.Loaded = !path.empty();
      track_.Index = MdlCodice::CurrentIndex;
      track_.List = listGeneration_;
      track_.Path = path;
      const auto title = SongTitleOfFile(path);
      track_.Title = title ? *title : MdlCodice::FileNameOf(path.size() >= 2 ? path : std::string("  "));
      track_.LengthUs = static_cast<std::int64_t>(std::llround(MdlDirectX7::Duration() * kMicrosPerSecond));
    }
  }
  if (changePending_) {
    return;
  }
  changePending_ = true;
  QTimer::singleShot(0, this, [this] {
    changePending_ = false;
    emit Changed();
  });
}

// TxtFile shows the path as text, which may not give back its bytes (a name
// that is no UTF-8): the path is the playing entry's when TxtFile shows that
// one, as it does once PlayEntry has started it.
std::string PlayerControl::PlayingPath() const {
  const QString shown = window_.TxtFile->text();
  if (MdlCodice::CurrentIndex >= 1 && MdlCodice::CurrentIndex <= MdlCodice::EntryCount) {
    std::string path = MdlCodice::FullPathOf(MdlCodice::Entry(MdlCodice::CurrentIndex).Path);
    if (DisplayText(path) == shown) {
      return path;
    }
  }
  return shown.toStdString();
}

PlayerControl::Status PlayerControl::PlaybackStatus() const {
  if (window_.CmdPlay->Value() == kTrue) {
    return Status::Playing;
  }
  if (window_.CmdPause->Value() == kTrue) {
    return Status::Paused;
  }
  return Status::Stopped;
}

bool PlayerControl::CanPlay() const {
  return window_.LstFiles->count() > 0 || PlaybackStatus() == Status::Paused;
}
bool PlayerControl::CanPause() const { return PlaybackStatus() == Status::Playing; }
bool PlayerControl::CanSeek() const { return track_.Loaded && PlaybackStatus() != Status::Stopped; }

bool PlayerControl::CanGoNext() const {
  const int count = window_.LstFiles->count();
  return count > 0 && (Loop() || MdlCodice::CurrentIndex < count);
}

bool PlayerControl::CanGoPrevious() const {
  const int count = window_.LstFiles->count();
  return count > 0 && (Loop() || MdlCodice::CurrentIndex > 1);
}

void PlayerControl::Request(std::function<void()> request) { requests_->Run(std::move(request)); }

void PlayerControl::Play() {
  Request([this] {
    switch (PlaybackStatus()) {
      case Status::Playing:
        return;
      case Status::Paused:
        ClickToggle(window_, *window_.CmdPlay, &FrmPlayer::CmdPlay_Click);
        return;
      case Status::Stopped:
        break;
    }
    const int count = window_.LstFiles->count();
    if (count == 0) {
      return;  // the Play command would only ask for a choice no one can see
    }
    if (window_.LstFiles->selectedItems().isEmpty()) {
      const int last = MdlCodice::CurrentIndex;
      window_.SelectListRow(last >= 1 && last <= count ? last - 1 : 0);
    }
    ClickToggle(window_, *window_.CmdPlay, &FrmPlayer::CmdPlay_Click);
  });
}

void PlayerControl::Pause() {
  Request([this] {
    if (PlaybackStatus() == Status::Playing) {
      ClickToggle(window_, *window_.CmdPause, &FrmPlayer::CmdPause_Click);
    }
  });
}

void PlayerControl::PlayPause() {
  Request([this] {
    if (PlaybackStatus() == Status::Playing) {
      Pause();
    } else {
      Play();
    }
  });
}

void PlayerControl::Stop() {
  Request([this] { ClickToggle(window_, *window_.CmdStop, &FrmPlayer::CmdStop_Click); });
}

// Play goes on with a paused song rather than start the selected row, so a
// paused song is stopped first.
void PlayerControl::PlayEntryAt(int index) {
  if (PlaybackStatus() == Status::Paused) {
    Stop();
  }
  window_.SelectListRow(index - 1);
  ClickToggle(window_, *window_.CmdPlay, &FrmPlayer::CmdPlay_Click);
}

void PlayerControl::Next() {
  Request([this] {
    const int count = window_.LstFiles->count();
    if (count == 0) {
      return;
    }
    int next = MdlCodice::CurrentIndex + 1;
    if (next > count) {
      if (!Loop()) {
        return;
      }
      next = 1;
    }
    PlayEntryAt(std::max(next, 1));
  });
}

void PlayerControl::Previous() {
  Request([this] {
    const int count = window_.LstFiles->count();
    if (count == 0) {
      return;
    }
    int previous = std::min(MdlCodice::CurrentIndex - 1, count);
    if (previous < 1) {
      if (!Loop()) {
        return;
      }
      previous = count;
    }
    PlayEntryAt(previous);
  });
}

double PlayerControl::Volume() const {
  const double x1 = window_.LnVolume->X1();
  const double span = window_.LnVolume->X2() - window_.ImgVolume->Width() - x1;
  return std::clamp((window_.ImgVolume->Left() - x1) / span, 0.0, 1.0);
}

// The knob is grabbed at its left edge and dragged by the distance to the
// new place: the drag's own clamping and level follow.
void PlayerControl::MoveKnobTo(bool volume, float left) {
  if (volume) {
    window_.ImgVolume_MouseDown(kLeftButton, 0, 0, 0);
    window_.ImgVolume_MouseMove(kLeftButton, 0, left - window_.ImgVolume->Left(), 0);
  } else {
    window_.ImgSeek_MouseDown(kLeftButton, 0, 0, 0);
    window_.ImgSeek_MouseMove(kLeftButton, 0, left - window_.ImgSeek->Left(), 0);
  }
}

void PlayerControl::SetVolume(double volume) {
  if (std::isnan(volume)) {
    return;
  }
  volume = std::clamp(volume, 0.0, 1.0);
  Request([this, volume] {
    const double x1 = window_.LnVolume->X1();
    const double span = window_.LnVolume->X2() - window_.ImgVolume->Width() - x1;
    MoveKnobTo(true, static_cast<float>(x1 + volume * span));
  });
}

void PlayerControl::StepVolumeKnob(double fraction) {
  Request([this, fraction] {
    const double span = window_.LnVolume->X2() - window_.ImgVolume->Width() - window_.LnVolume->X1();
    MoveKnobTo(true, static_cast<float>(window_.ImgVolume->Left() + fraction * span));
  });
}

void PlayerControl::StepSeekKnob(double fraction) {
  Request([this, fraction] {
    if (PlaybackStatus() != Status::Playing) {
      return;
    }
    const double span = window_.LnSeek->X2() - window_.ImgSeek->Width() - window_.LnSeek->X1();
    MoveKnobTo(false, static_cast<float>(window_.ImgSeek->Left() + fraction * span));
  });
}

bool PlayerControl::Loop() const { return window_.CmdLoop->Value() == kTrue; }

// The Loop button has no command: its click only flips its Value.
void PlayerControl::SetLoop(bool on) {
  Request([this, on] {
    if (Loop() != on) {
      window_.CmdLoop->SetValue(on ? kTrue : kFalse);
    }
  });
}

std::int64_t PlayerControl::PositionUs() const {
  double seconds = 0;
  try {
    switch (PlaybackStatus()) {
      case Status::Playing:
        seconds = MdlDirectX7::PositionSeconds();
        break;
      case Status::Paused:
        seconds = MdlDirectX7::StartOffsetSeconds();
        break;
      case Status::Stopped:
        break;
    }
  } catch (const Error&) {
    seconds = 0;  // no performance or song: nothing has played
  }
  if (!(seconds > 0)) {
    return 0;
  }
  return static_cast<std::int64_t>(std::llround(seconds * kMicrosPerSecond));
}

void PlayerControl::SetPositionUs(std::int64_t position) {
  Request([this, position] {
    if (!CanSeek()) {
      return;
    }
    const double duration = MdlDirectX7::Duration();
    const double seconds = std::clamp(static_cast<double>(position) / kMicrosPerSecond, 0.0, duration);
    try {
      // The engine restarts for 1 exactly, as for the seek knob.
      MdlDirectX7::SeekSeconds(PlaybackStatus() == Status::Playing ? 1 : 0, seconds);
      // Paused, no tick moves the knob: it is put at the new point here.
      const double x1 = window_.LnSeek->X1();
      const double span = window_.LnSeek->X2() - window_.ImgSeek->Width() - x1;
      window_.ImgSeek->SetLeft(static_cast<float>(duration > 0 ? x1 + seconds / duration * span : x1));
    } catch (const Error& e) {
      MsgBox(e.Description(), kVbInformation);
      return;
    }
    emit Seeked(PositionUs());
  });
}

PlayerControl::Track PlayerControl::CurrentTrack() const { return track_; }

void PlayerControl::Raise() {
  Request([this] {
    if (window_.isMinimized()) {
      window_.showNormal();
    } else {
      window_.show();
    }
    window_.raise();
    window_.activateWindow();
  });
}

void PlayerControl::Quit() {
  Request([this] { window_.close(); });
}

// Open disables the port box whatever it opened; from the desktop the box is
// disabled only when a song plays once the names are in, so that a request
// that opened nothing leaves the port choice as it was.
void PlayerControl::FollowOpenPortRule() {
  if (PlaybackStatus() == Status::Playing) {
    window_.SetCmbPortEnabled(false);
  }
}

// The caller (a media control, a second launch) is answered first: a name
// that cannot be read is said in a box, which waits for the user.
void PlayerControl::OpenNames(const std::vector<std::string>& names) {
  requests_->RunLater([this, names] { OpenReadable(names); });
}

void PlayerControl::OpenReadable(const std::vector<std::string>& names) {
  // Checked when the request runs, not when it came: a file made or
  // removed meanwhile counts as it is now. Each refusal is said once, in
  // the words reading the file gives.
  std::vector<std::string> readable;
  for (const std::string& name : names) {
    if (!name.empty() && Trapped([&] { MdlCodice::CheckReadableFile(name); })) {
      readable.push_back(name);
    }
  }
  if (readable.empty()) {
    return;
  }
  if (readable.size() == 1) {
    window_.OpenFiles(kTrue, readable.front());
  } else {
    window_.OpenNames(readable);
  }
  FollowOpenPortRule();
}

void PlayerControl::AddNames(const std::vector<std::string>& names) {
  Request([this, names] {
    window_.AddNames(names);
    FollowOpenPortRule();
  });
}

}  // namespace tw
