#include "app/desktop/PlayerControl.h"

#include <QAbstractItemModel>
#include <QEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "app/window/ActionGate.h"
#include "app/window/DrawnItems.h"
#include "app/window/FrmPlayer.h"
#include "common/Error.h"
#include "common/Lyric.h"
#include "common/Numeric.h"
#include "platform/dialogs/ErrorTrap.h"
#include "platform/dialogs/MsgBox.h"
#include "widgets/imgbtn/ImgBtn.h"

namespace tw {

namespace {

constexpr double kMicrosPerSecond = 1e6;

}  // namespace

PlayerControl::PlayerControl(FrmPlayer& window) : QObject(&window), window_(window) {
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
}

bool PlayerControl::eventFilter(QObject* watched, QEvent* event) {
  if (watched == window_.ImgVolume && event->type() == QEvent::Move) {
    NoteChange();
  }
  return QObject::eventFilter(watched, event);
}

void PlayerControl::NoteChange() {
  // The song that plays is taken when the Play button shows it playing:
  // PlayEntry presses it last, after TxtFile shows the new song.
  if (window_.Transport() == FrmPlayer::TransportState::Playing) {
    const std::string path = window_.PlayingPath();
    if (!track_.Loaded || path != track_.Path || window_.PlayingEntry() != track_.Index ||
        listGeneration_ != track_.List) {
      track_.Loaded = !path.empty();
      track_.Index = window_.PlayingEntry();
      track_.List = listGeneration_;
      track_.Path = path;
      track_.Title = window_.PlayingTitle();
      track_.LengthUs = static_cast<std::int64_t>(std::llround(window_.SongSeconds() * kMicrosPerSecond));
      track_.Words = LyricText(window_.SongLyrics());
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

PlayerControl::Status PlayerControl::PlaybackStatus() const {
  switch (window_.Transport()) {
    case FrmPlayer::TransportState::Playing:
      return Status::Playing;
    case FrmPlayer::TransportState::Paused:
      return Status::Paused;
    case FrmPlayer::TransportState::Stopped:
      break;
  }
  return Status::Stopped;
}

bool PlayerControl::CanPlay() const {
  return window_.ListRowCount() > 0 || PlaybackStatus() == Status::Paused;
}
bool PlayerControl::CanPause() const { return PlaybackStatus() == Status::Playing; }
bool PlayerControl::CanSeek() const { return track_.Loaded && PlaybackStatus() != Status::Stopped; }

bool PlayerControl::CanGoNext() const {
  const int count = window_.ListRowCount();
  return count > 0 && (Loop() || window_.PlayingEntry() < count);
}

bool PlayerControl::CanGoPrevious() const {
  const int count = window_.ListRowCount();
  return count > 0 && (Loop() || window_.PlayingEntry() > 1);
}

void PlayerControl::Request(std::function<void()> request) {
  window_.Gate().Enter(ActionGate::Entry::OutsideRequest, std::move(request));
}

void PlayerControl::Play() {
  Request([this] {
    switch (PlaybackStatus()) {
      case Status::Playing:
        return;
      case Status::Paused:
        window_.ClickPlay();
        return;
      case Status::Stopped:
        break;
    }
    const int count = window_.ListRowCount();
    if (count == 0) {
      return;  // the Play command would only ask for a choice no one can see
    }
    if (!window_.HasSelectedRow()) {
      const int last = window_.PlayingEntry();
      window_.SelectListRow(last >= 1 && last <= count ? last - 1 : 0);
    }
    window_.ClickPlay();
  });
}

void PlayerControl::Pause() {
  Request([this] {
    if (PlaybackStatus() == Status::Playing) {
      window_.ClickPause();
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
  Request([this] { window_.ClickStop(); });
}

// Play goes on with a paused song rather than start the selected row, so a
// paused song is stopped first.
void PlayerControl::PlayEntryAt(int index) {
  if (PlaybackStatus() == Status::Paused) {
    Stop();
  }
  window_.SelectListRow(index - 1);
  window_.ClickPlay();
}

void PlayerControl::Next() {
  Request([this] {
    const int count = window_.ListRowCount();
    if (count == 0) {
      return;
    }
    int next = window_.PlayingEntry() + 1;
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
    const int count = window_.ListRowCount();
    if (count == 0) {
      return;
    }
    int previous = std::min(window_.PlayingEntry() - 1, count);
    if (previous < 1) {
      if (!Loop()) {
        return;
      }
      previous = count;
    }
    PlayEntryAt(previous);
  });
}

double PlayerControl::Volume() const { return window_.VolumeFraction(); }

void PlayerControl::SetVolume(double volume) {
  if (std::isnan(volume)) {
    return;
  }
  volume = std::clamp(volume, 0.0, 1.0);
  Request([this, volume] { window_.SetVolumeFraction(volume); });
}

void PlayerControl::StepVolumeKnob(double fraction) {
  Request([this, fraction] { window_.StepVolumeKnob(fraction); });
}

void PlayerControl::StepSeekKnob(double fraction) {
  Request([this, fraction] {
    if (PlaybackStatus() != Status::Playing) {
      return;
    }
    window_.StepSeekKnob(fraction);
  });
}

bool PlayerControl::Loop() const { return window_.LoopOn(); }

void PlayerControl::SetLoop(bool on) {
  Request([this, on] { window_.SetLoopOn(on); });
}

std::int64_t PlayerControl::PositionUs() const {
  return static_cast<std::int64_t>(std::llround(window_.PositionSeconds() * kMicrosPerSecond));
}

void PlayerControl::SetPositionUs(std::int64_t position) {
  Request([this, position] {
    if (!CanSeek()) {
      return;
    }
    try {
      window_.SeekToSeconds(static_cast<double>(position) / kMicrosPerSecond);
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
  window_.Gate().EnterLater(ActionGate::Entry::OutsideRequest, [this, names] { OpenReadable(names); });
}

void PlayerControl::OpenReadable(const std::vector<std::string>& names) {
  // Checked when the request runs, not when it came: a file made or
  // removed meanwhile counts as it is now. Each refusal is said once, in
  // the words reading the file gives.
  std::vector<std::string> readable;
  for (const std::string& name : names) {
    if (!name.empty() && Trapped([&] { FrmPlayer::CheckReadableName(name); })) {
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
