#pragma once

#include <cstdint>
#include <string>

#include "engine/SongEngine.h"

namespace tw {

class PlaylistWindow;

namespace MdlCodice {

// The engine's level (0 to 100 on the track) from the volume knob's place:
// (knob left - X1) / (X2 - knob width - X1) * 100, rounded half to even.
// A knob outside its track, whose level falls outside 0 to 255, raises the
// overflow error.
std::uint8_t VolumeLevelOf(PlaylistWindow& window);

// Starts entry CurrentIndex: loads its full path, sets the volume from the
// knob, plays it, starts Timer1, selects its row, shows its path and duration
// and puts the transport buttons in the Playing position. Returns -1 when the
// song started; 0 after an error, which has been shown in an information box
// (what was done before the error stays done: a load that fails leaves the
// window as it was).
std::int16_t PlayEntry(PlaylistWindow& window, SongEngine& engine);

}  // namespace MdlCodice
}  // namespace tw
