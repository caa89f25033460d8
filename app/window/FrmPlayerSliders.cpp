// FrmPlayer's volume and seek sliders, the knobs' MouseDown and MouseMove: a
// knob is grabbed with any button and dragged with the left button alone; it
// follows the pointer by the distance moved from the grab point and keeps its
// whole width on its track. The knob's place along the track, 0 to 100, is
// the volume level or the seek point.

#include "app/window/KnobPercent.h"

#include "app/window/DrawnItems.h"
#include "app/window/FrmPlayer.h"
#include "common/Error.h"
#include "common/KnobTrack.h"
#include "common/Numeric.h"
#include "platform/dialogs/ErrorTrap.h"
#include "widgets/imgbtn/ImgBtn.h"
#include "widgets/imgbtn/MouseCodes.h"

namespace tw {

namespace {

// Moves the knob for a pointer at x (twips inside the knob) grabbed at grabX,
// and gives its new place on the track: 0 at X1, 100 at X2 less its width.
std::int32_t DragKnob(PictureItem& knob, const LineItem& track, float x, std::int32_t grabX) {
  const float left = knob.Left();
  const float width = knob.Width();
  const float x1 = track.X1();
  const float x2 = track.X2();
  const float grab = static_cast<float>(grabX);
  if (left + x - grab < x1) {
    x = x1 - left + grab;
  }
  if (left + width + x - grab > x2) {
    x = x2 - left - width + grab;
  }
  knob.SetLeft(left + x - grab);
  return KnobPercent(knob, track);
}

std::uint8_t ToLevel(std::int32_t n) {
  if (n < 0 || n > 255) {
    RaiseOverflow();
  }
  return static_cast<std::uint8_t>(n);
}

}  // namespace

std::int32_t KnobPercent(const PictureItem& knob, const LineItem& track) {
  const KnobTrack along{track.X1(), track.X2(), knob.Width()};
  return IntDiv(CLng((static_cast<double>(knob.Left()) - along.X1) * 100), CLng(along.Travel()));
}

// A drag runs from Qt's mouse handling, where a failure has nobody to report
// it to: it is shown. The modal box also ends the drag.
void FrmPlayer::ImgVolume_MouseDown(std::int16_t /*Button*/, std::int16_t /*Shift*/, float X, float /*Y*/) {
  Trapped([&] { VolumeGrabX = CLng(X); });
}

void FrmPlayer::ImgSeek_MouseDown(std::int16_t /*Button*/, std::int16_t /*Shift*/, float X, float /*Y*/) {
  Trapped([&] { SeekGrabX = CLng(X); });
}

void FrmPlayer::ImgVolume_MouseMove(std::int16_t Button, std::int16_t /*Shift*/, float X, float /*Y*/) {
  if (Button != kLeftButton) {
    return;
  }
  Trapped([&] { engine_.SetVolume(ToLevel(DragKnob(*ImgVolume, *LnVolume, X, VolumeGrabX))); });
}

// Every move restarts a playing song at the knob's point, even when that point
// did not change. Paused or stopped, the point waits for the next resume or
// play. Before any song was loaded there is no length to take a point from:
// the knob moves and the engine is left alone.
void FrmPlayer::ImgSeek_MouseMove(std::int16_t Button, std::int16_t /*Shift*/, float X, float /*Y*/) {
  if (Button != kLeftButton) {
    return;
  }
  Trapped([&] {
    const std::int32_t percent = DragKnob(*ImgSeek, *LnSeek, X, SeekGrabX);
    if (engine_.HasSegment()) {
      // The engine restarts for 1 exactly, not for the button's -1.
      engine_.SeekSong(CmdPlay->Value() == kTrue ? 1 : 0, percent);
    }
  });
}

}  // namespace tw
