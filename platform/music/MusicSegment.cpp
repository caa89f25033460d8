#include "platform/music/MusicSegment.h"

#include <algorithm>

#include "platform/midifile/SongLyrics.h"

namespace tw {

void MusicSegment::SetStartPoint(std::int32_t musicTime) {
  // A point before the song's start is its start; one past its end plays
  // nothing and ends at once.
  startPoint_ = std::max<std::int32_t>(musicTime, 0);
}

std::vector<LyricSyllable> MusicSegment::GetLyrics() { return SongLyrics(data_->song); }

}  // namespace tw
