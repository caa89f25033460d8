#include "playlist/PlayEntry.h"

#include <cmath>

#include "common/Error.h"
#include "common/KnobTrack.h"
#include "common/Numeric.h"
#include "common/TimeText.h"
#include "platform/dialogs/ErrorTrap.h"
#include "playlist/MdlCodice.h"
#include "playlist/PlaylistWindow.h"

namespace tw::MdlCodice {

std::uint8_t VolumeLevelOf(PlaylistWindow& window) {
  const KnobTrack track{window.LnVolumeX1(), window.LnVolumeX2(), window.ImgVolumeWidth()};
  const double level = track.FractionAt(window.ImgVolumeLeft()) * 100;
  // NaN (a track no longer than the knob) and every value outside a byte fail
  // like an overflow, before anything reaches the engine.
  if (std::isnan(level)) {
    RaiseOverflow();
  }
  const double rounded = RoundHalfEven(level);
  if (rounded < 0 || rounded > 255) {
    RaiseOverflow();
  }
  return static_cast<std::uint8_t>(rounded);
}

std::int16_t PlayEntry(PlaylistWindow& window, SongEngine& engine) {
  // A song too large for the memory left, or a library's failure, is reported
  // like any failure to play, rather than ending the program from inside the
  // window's event.
  const bool played = Trapped([&] {
    const std::string fullPath = FullPathOf(Entry(CurrentIndex));
    engine.LoadSong(fullPath);
    engine.SetVolume(VolumeLevelOf(window));
    engine.PlaySong();
    window.SetTimer1Enabled(true);
    window.SelectListRow(CurrentIndex - 1);
    window.SetTxtFile(fullPath);
    window.SetTxtDurata(FormatHms(engine.GetDuration()));
    window.SetButtonValue(PlaylistWindow::TransportButton::CmdStop, kFalse);
    window.SetButtonValue(PlaylistWindow::TransportButton::CmdPause, kFalse);
    window.SetButtonValue(PlaylistWindow::TransportButton::CmdPlay, kTrue);
  });
  return played ? kTrue : kFalse;
}

}  // namespace tw::MdlCodice
