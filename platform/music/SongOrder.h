#pragma once

#include <cstddef>
#include <vector>

#include "platform/music/Song.h"

namespace tw {

// In a list sorted by time: where, at one tick, a note-on comes before a
// note-off of the same key and channel, and a note of that key was already
// sounding before the tick, the note-off is moved ahead of the note-on: it
// ends the old note, and the new one must not be cut. A note that begins and
// ends at the same tick keeps its order, so it never hangs.
void OrderNoteOffs(std::vector<SongEvent>& events);

}  // namespace tw
