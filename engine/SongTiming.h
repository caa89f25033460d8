#pragma once

#include <cstdint>
#include <vector>

#include "engine/MusicPlatform.h"

namespace tw {

// Converts a song's music time to seconds and back, following its tempo
// changes, so that the duration, the position shown and the seek point agree
// with what is heard.
//
// A song with one tempo is converted with ticks / 768 * 60 / tempo, in double
// precision and in exactly that order, with the tempo measured at load: the
// whole seconds and seek points that depend on a tie (2.5 s, 500.5 ticks) then
// come out the same on every machine.
class SongTiming {
public:
  SongTiming() = default;

  // measuredTempo: what the performance gave for the song just started; it
  // serves the one-tempo case and any stretch before the map's first point.
  // points: the song's tempo changes. Several points at one time leave the
  // last; negative times count as 0; a tempo that is not a positive number is
  // skipped; neighbours with the same tempo merge.
  SongTiming(double measuredTempo, const std::vector<TempoPoint>& points);

  bool OneTempo() const noexcept { return points_.size() <= 1; }

  // Seconds from the song's start to music time ticks. Times before 0 run at
  // the first tempo. Raises the division-by-zero error when the one tempo is 0.
  double Seconds(std::int32_t ticks) const;

  // Music time reached after seconds; the inverse of Seconds for a song with
  // several tempos (the one-tempo case is handled by the callers' own formula).
  double Ticks(double seconds) const;

private:
  double measuredTempo_ = 0.0;
  std::vector<TempoPoint> points_;  // the first at 0, sorted, no two neighbours alike
};

}  // namespace tw
