#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "common/MusicTime.h"

namespace tw {

// A song's tempo map: conversions between music time and seconds that follow
// every tempo change, the one tempo arithmetic of the reader, the sequencer
// and the engine. Each span is timed with SpanSeconds, so a map of one tempo
// gives exactly ticks / 768 * 60 / bpm. Immutable once built; any thread may
// use a map it owns or shares read-only.
class TempoMap {
 public:
  // The end of a song that has no known end.
  static constexpr std::int32_t kNoEnd = std::numeric_limits<std::int32_t>::max();

  // kDefaultBpm throughout.
  TempoMap();

  // points: a song's tempo changes, in any order. A tempo that is not a
  // positive finite number is skipped; a negative time counts as 0; of
  // several points at one time the last given holds. A point at or beyond end
  // does not count: it could change only what lies after the song's last tick,
  // and would otherwise make a song of one tempo look like one of several.
  // firstBpm holds before the first point. Neighbours with the same tempo
  // merge, so a song that repeats its one tempo has one point.
  explicit TempoMap(const std::vector<TempoPoint>& points, double firstBpm = kDefaultBpm,
                    std::int32_t end = kNoEnd);

  // One tempo from start to end: Points() holds one point, at 0.
  bool OneTempo() const noexcept { return points_.size() == 1; }

  // Seconds from music time 0 to ticks (ticks before 0 go on at the first tempo).
  double TicksToSeconds(double ticks) const;
  // The music time reached after that many seconds, unrounded.
  double SecondsToTicks(double seconds) const;
  // The tempo in force at that music time.
  double BpmAt(double ticks) const;
  // The time of the first point after ticks, if there is one.
  std::optional<std::int32_t> NextChangeAfter(double ticks) const;

  // Sorted, the first at 0, no two at one time, no two neighbours alike.
  const std::vector<TempoPoint>& Points() const noexcept { return points_; }

 private:
  std::size_t IndexAtTicks(double ticks) const;

  std::vector<TempoPoint> points_;
  std::vector<double> seconds_;  // seconds at each point
};

}  // namespace tw
