// FrmPlayer's operations for callers outside the window (the media controls,
// the keys, screen readers, the lyrics, drops): the transport state, clicks
// on the transport buttons, the loop mode, the knobs as fractions of their
// travel, a seek to a time, the song that plays with its point and words,
// the SoundFont, and the play list as the desktop reads it (the entry that
// plays, a row's path, the names it hands over). Each runs the window's own commands, so the window shows
// the true state whoever acted; none of those callers reaches the engine
// but through these.

#include <QLineEdit>
#include <QListWidget>
#include <algorithm>
#include <optional>
#include <vector>

#include "app/window/DrawnItems.h"
#include "app/window/FrmPlayer.h"
#include "app/window/KnobPercent.h"
#include "app/window/ShownName.h"
#include "common/Error.h"
#include "common/Numeric.h"
#include "platform/midifile/SongTitle.h"
#include "playlist/MdlCodice.h"
#include "playlist/PathFunctions.h"
#include "playlist/PlaylistFile.h"
#include "widgets/imgbtn/ImgBtn.h"

namespace tw {

namespace {

constexpr std::int16_t kLeftButton = 1;

}  // namespace

FrmPlayer::TransportState FrmPlayer::Transport() const {
  if (CmdPlay->Value() == kTrue) {
    return TransportState::Playing;
  }
  if (CmdPause->Value() == kTrue) {
    return TransportState::Paused;
  }
  return TransportState::Stopped;
}

// A click on a toggle: its Value flips, then its Click command runs.
void FrmPlayer::ClickToggle(ImgBtn& button, void (FrmPlayer::*command)()) {
  button.SetValue(button.Value() == kTrue ? kFalse : kTrue);
  (this->*command)();
}

void FrmPlayer::ClickPlay() { ClickToggle(*CmdPlay, &FrmPlayer::CmdPlay_Click); }
void FrmPlayer::ClickPause() { ClickToggle(*CmdPause, &FrmPlayer::CmdPause_Click); }
void FrmPlayer::ClickStop() { ClickToggle(*CmdStop, &FrmPlayer::CmdStop_Click); }

bool FrmPlayer::LoopOn() const { return CmdLoop->Value() == kTrue; }

// The Loop button has no command: its click only flips its Value.
void FrmPlayer::SetLoopOn(bool on) {
  if (LoopOn() != on) {
    CmdLoop->SetValue(on ? kTrue : kFalse);
  }
}

KnobTrack FrmPlayer::VolumeTrack() const { return {LnVolume->X1(), LnVolume->X2(), ImgVolume->Width()}; }
KnobTrack FrmPlayer::SeekTrack() const { return {LnSeek->X1(), LnSeek->X2(), ImgSeek->Width()}; }

double FrmPlayer::VolumeFraction() const {
  return std::clamp(VolumeTrack().FractionAt(ImgVolume->Left()), 0.0, 1.0);
}

std::int32_t FrmPlayer::VolumePercent() const { return KnobPercent(*ImgVolume, *LnVolume); }

double FrmPlayer::SeekFraction() const {
  const KnobTrack track = SeekTrack();
  return track.Travel() > 0 ? std::clamp(track.FractionAt(ImgSeek->Left()), 0.0, 1.0) : 0.0;
}

// The knob is grabbed at its left edge and dragged by the distance to the
// new place: the drag's own clamping and level follow.
void FrmPlayer::DragVolumeKnobTo(float left) {
  ImgVolume_MouseDown(kLeftButton, 0, 0, 0);
  ImgVolume_MouseMove(kLeftButton, 0, left - ImgVolume->Left(), 0);
}

void FrmPlayer::DragSeekKnobTo(float left) {
  ImgSeek_MouseDown(kLeftButton, 0, 0, 0);
  ImgSeek_MouseMove(kLeftButton, 0, left - ImgSeek->Left(), 0);
}

void FrmPlayer::SetVolumeFraction(double fraction) {
  DragVolumeKnobTo(static_cast<float>(VolumeTrack().LeftAt(fraction)));
}

void FrmPlayer::StepVolumeKnob(double fraction) {
  DragVolumeKnobTo(static_cast<float>(ImgVolume->Left() + fraction * VolumeTrack().Travel()));
}

void FrmPlayer::StepSeekKnob(double fraction) {
  DragSeekKnobTo(static_cast<float>(ImgSeek->Left() + fraction * SeekTrack().Travel()));
}

double FrmPlayer::SongSeconds() const {
  return engine_.HasSegment() ? std::max(engine_.Duration(), 0.0) : 0.0;
}

std::optional<double> FrmPlayer::SongPoint() const {
  switch (Transport()) {
    case TransportState::Playing:
      return engine_.PositionSeconds();
    case TransportState::Paused:
      return engine_.StartOffsetSeconds();
    case TransportState::Stopped:
      break;
  }
  return std::nullopt;
}

double FrmPlayer::PositionSeconds() const {
  double seconds = 0;
  try {
    seconds = SongPoint().value_or(0.0);
  } catch (const Error&) {
    seconds = 0;  // no performance or song: nothing has played
  }
  return seconds > 0 ? seconds : 0.0;
}

void FrmPlayer::SeekToSeconds(double seconds) {
  const double duration = engine_.Duration();
  seconds = std::clamp(seconds, 0.0, duration);
  // The engine restarts for 1 exactly, as for the seek knob.
  engine_.SeekSeconds(Transport() == TransportState::Playing ? 1 : 0, seconds);
  // Paused, no tick moves the knob: it is put at the new point here.
  ImgSeek->SetLeft(
      static_cast<float>(duration > 0 ? SeekTrack().LeftAt(seconds / duration) : SeekTrack().X1));
}

// TxtFile shows the path as text, which may not give back its bytes (a name
// that is no UTF-8): the path is the playing entry's when TxtFile shows that
// one, as it does once PlayEntry has started it.
std::string FrmPlayer::PlayingPath() const {
  const QString shown = TxtFile->text();
  if (MdlCodice::CurrentIndex >= 1 && MdlCodice::CurrentIndex <= MdlCodice::EntryCount) {
    std::string path = MdlCodice::FullPathOf(MdlCodice::Entry(MdlCodice::CurrentIndex));
    if (ShownName(path) == shown) {
      return path;
    }
  }
  return shown.toStdString();
}

std::vector<LyricSyllable> FrmPlayer::SongLyrics() const { return engine_.SongLyrics(); }

std::vector<double> FrmPlayer::LyricSeconds(const std::vector<LyricSyllable>& words) const {
  std::vector<double> seconds;
  seconds.reserve(words.size());
  for (const LyricSyllable& word : words) {
    seconds.push_back(engine_.SecondsAt(word.Time));
  }
  return seconds;
}

void FrmPlayer::UseSoundFont(const std::string& path) { engine_.UseSoundFont(path); }

bool FrmPlayer::HasSelectedRow() const { return !LstFiles->selectedItems().isEmpty(); }

int FrmPlayer::PlayingEntry() const { return MdlCodice::CurrentIndex; }

std::optional<std::string> FrmPlayer::RowPath(int row) const {
  if (row < 0 || row >= MdlCodice::EntryCount) {
    return std::nullopt;
  }
  return MdlCodice::FullPathOf(MdlCodice::Entry(row + 1));
}

void FrmPlayer::CheckReadableName(const std::string& name) { MdlCodice::CheckReadableFile(name); }

std::string FrmPlayer::AbsoluteName(const std::string& name) { return MdlCodice::AbsolutePath(name); }

std::string FrmPlayer::PlayingTitle() const {
  const std::string path = PlayingPath();
  const auto title = SongTitleOfFile(path);
  return title ? *title : MdlCodice::FileNameOf(path.size() >= 2 ? path : std::string("  "));
}

}  // namespace tw
