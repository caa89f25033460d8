#include "playlist/PlayEntry.h"

#include <cmath>
#include <exception>
#include <new>

#include "common/Error.h"
#include "common/Numeric.h"
#include "common/TimeText.h"
#include "platform/dialogs/MsgBox.h"
#include "playlist/MdlCodice.h"
#include "playlist/PlaylistWindow.h"

namespace tw::MdlCodice {

namespace {
const char* const kOutOfMemory = "Memoria esaurita.";
}  // namespace

std::uint8_t VolumeLevelOf(PlaylistWindow& window) {
  const double left = window.ImgVolumeLeft();
  const double x1 = window.LnVolumeX1();
  const double x2 = window.LnVolumeX2();
  const double width = window.ImgVolumeWidth();
  const double level = (left - x1) / (x2 - width - x1) * 100;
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
  try {
    const std::string fullPath = FullPathOf(Entry(CurrentIndex).Path);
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
    return kTrue;
  } catch (const Error& e) {
    MsgBox(e.Description(), kVbInformation);
    return kFalse;
  } catch (const std::bad_alloc&) {
    // A song too large for the memory left: reported like any failure to
    // play, rather than ending the program from inside the window's event.
    MsgBox(kOutOfMemory, kVbInformation);
    return kFalse;
  } catch (const std::exception& e) {
    MsgBox(e.what(), kVbInformation);
    return kFalse;
  }
}

}  // namespace tw::MdlCodice
