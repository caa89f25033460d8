#pragma once

#include <cstdint>
#include <vector>

#include "engine/MusicPlatform.h"

namespace tw {

// Conversions between music time (768 ticks to a quarter note) and seconds
// that follow every tempo change of a song. Immutable once built; any thread
// may use a TempoMap it owns or shares read-only.
class TempoMap {
 public:
  // Points sorted by time. A list that does not start at 0 is taken to hold
  // 120 bpm before its first point; an empty list is 120 bpm throughout.
  // Points with a tempo that is not a positive finite number are ignored.
  explicit TempoMap(const std::vector<TempoPoint>& points);

  // Seconds from music time 0 to ticks (ticks before 0 go on at the first tempo).
  double TicksToSeconds(double ticks) const;
  // The music time reached after that many seconds, unrounded.
  double SecondsToTicks(double seconds) const;
  // The tempo in force at that music time.
  double BpmAt(double ticks) const;

  const std::vector<TempoPoint>& Points() const noexcept { return points_; }

 private:
  std::size_t IndexAtTicks(double ticks) const;

  std::vector<TempoPoint> points_;
  std::vector<double> seconds_;  // seconds at each point
};

}  // namespace tw
