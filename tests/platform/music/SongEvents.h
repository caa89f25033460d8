#pragma once

#include <cstdint>

#include "platform/midifile/Song.h"

namespace tw::test {

// A channel message at tick t, as the reader stores it in a song.
inline SongEvent Msg(std::int32_t t, std::uint8_t status, std::uint8_t d1, std::uint8_t d2 = 0) {
  SongEvent e;
  e.Time = t;
  e.Status = status;
  e.Data1 = d1;
  e.Data2 = d2;
  return e;
}

}  // namespace tw::test
