#pragma once

#include <cstdint>

namespace tw {

class LineItem;
class PictureItem;

// The knob's place along its track, 0 at X1 to 100 at X2 less the knob's
// width, in whole steps as a drag sets it: the volume level, or the seek
// point in hundredths of the song.
std::int32_t KnobPercent(const PictureItem& knob, const LineItem& track);

}  // namespace tw
