// FrmPlayer's position display, Timer1_Timer: every tick of Timer1 (50 ms,
// running while a song plays) shows how far the song has got, as text and as
// the seek knob's place.

#include <QLineEdit>

#include "app/window/DrawnItems.h"
#include "app/window/FrmPlayer.h"
#include "common/TimeText.h"
#include "platform/dialogs/ErrorTrap.h"

namespace tw {

namespace {

// The seek knob's left edge for a position of a duration, both in whole
// seconds: the knob's travel along its track in proportion, and the end of
// the track for a position at or past the duration. A song whose duration
// and position are both 0 seconds has no proportion yet: its knob waits at
// the left end of the track.
float SeekKnobLeft(float pos, float dur, const KnobTrack& track) {
  if (pos > dur) {
    dur = pos;
  }
  if (dur == 0) {
    return static_cast<float>(track.X1);
  }
  return static_cast<float>(track.LeftAt(static_cast<double>(pos) / static_cast<double>(dur)));
}

}  // namespace

void FrmPlayer::Timer1_Timer() {
  Trapped([&] {
    try {
      const std::int32_t position = engine_.GetPosition();
      const std::int32_t duration = engine_.GetDuration();
      // The text changes once a second: writing the same text again would
      // repaint the box at every tick and drop a selection the user made in it.
      const QString text = QString::fromStdString(FormatHms(position));
      if (TxtPos->text() != text) {
        TxtPos->setText(text);
      }
      ImgSeek->SetLeft(SeekKnobLeft(static_cast<float>(position), static_cast<float>(duration), SeekTrack()));
    } catch (...) {
      // A tick that fails would fail again 50 ms later, one box over another:
      // the display stops before the failure is shown, once.
      SetTimer1Enabled(false);
      throw;
    }
  });
}

}  // namespace tw
