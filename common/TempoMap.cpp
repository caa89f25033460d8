/*
 * Keeps two parallel vectors: points_ holds the tempo changes, sorted by time, and seconds_ holds
 * the seconds elapsed at each point, summed once in the constructor. Each query finds the last
 * point at or before its time by binary search and adds one SpanSeconds or SpanTicks span from
 * there.
 */
#include "common/TempoMap.h"

#include <algorithm>
#include <cmath>

namespace tw {

TempoMap::TempoMap() : points_{TempoPoint{0, kDefaultBpm}}, seconds_{0.0} {}

TempoMap::TempoMap(const std::vector<TempoPoint>& points, double firstBpm, std::int32_t end) {
  std::vector<TempoPoint> usable;
  usable.reserve(points.size());
  for (const TempoPoint& p : points) {
    const std::int32_t time = std::max<std::int32_t>(p.Time, 0);
    if (std::isfinite(p.Bpm) && p.Bpm > 0.0 && time < end) {
      usable.push_back(TempoPoint{time, p.Bpm});
    }
  }
  // Stable, so that of several points at one time the last given stays last.
  std::stable_sort(usable.begin(), usable.end(),
                   [](const TempoPoint& a, const TempoPoint& b) { return a.Time < b.Time; });

  points_.reserve(usable.size() + 1);
  // When a usable point sits at 0 it replaces firstBpm outright; for example, points {0: 90, 100:
  // 140} with firstBpm 120 keep only 90 and 140.
  if (usable.empty() || usable.front().Time > 0) {
    points_.push_back(TempoPoint{0, firstBpm});
  }
  for (const TempoPoint& p : usable) {
    // Sorting made equal times neighbours, so this keeps the tempo given last.
    if (!points_.empty() && points_.back().Time == p.Time) {
      points_.back().Bpm = p.Bpm;
    } else {
      points_.push_back(p);
    }
  }
  // Merged only now: a point replaced at its time may have left two alike.
  points_.erase(std::unique(points_.begin(), points_.end(),
                            [](const TempoPoint& a, const TempoPoint& b) { return a.Bpm == b.Bpm; }),
                points_.end());

  // points_ is never empty here and starts at time 0, because unique keeps the first of a run, so
  // seconds_[0] always exists.
  seconds_.resize(points_.size());
  seconds_[0] = 0.0;
  // For example, with 120 bpm at 0 and 60 bpm at 1536, seconds_[1] = 1536 / 768 * 60 / 120 = 1 s.
  for (std::size_t i = 1; i < points_.size(); ++i) {
    seconds_[i] = seconds_[i - 1] +
                  SpanSeconds(static_cast<double>(points_[i].Time - points_[i - 1].Time), points_[i - 1].Bpm);
  }
}

std::size_t TempoMap::IndexAtTicks(double ticks) const {
  // The last point at or before ticks; the first point for anything before it.
  auto it = std::upper_bound(points_.begin(), points_.end(), ticks,
                             [](double t, const TempoPoint& p) { return t < static_cast<double>(p.Time); });
  // Ticks before 0 map to index 0, so TicksToSeconds goes on at the first tempo and gives negative
  // seconds.
  return it == points_.begin() ? 0 : static_cast<std::size_t>(it - points_.begin()) - 1;
}

double TempoMap::TicksToSeconds(double ticks) const {
  const std::size_t i = IndexAtTicks(ticks);
  return seconds_[i] + SpanSeconds(ticks - points_[i].Time, points_[i].Bpm);
}

double TempoMap::SecondsToTicks(double seconds) const {
  // seconds_ rises strictly, because the times differ and every tempo is positive, so the same
  // last-at-or-before search works on it.
  auto it = std::upper_bound(seconds_.begin(), seconds_.end(), seconds);
  const std::size_t i = it == seconds_.begin() ? 0 : static_cast<std::size_t>(it - seconds_.begin()) - 1;
  // With the map above, 1.5 s gives 1536 + 0.5 * 60 / 60 * 768 = 1920 ticks.
  return points_[i].Time + SpanTicks(seconds - seconds_[i], points_[i].Bpm);
}

double TempoMap::BpmAt(double ticks) const { return points_[IndexAtTicks(ticks)].Bpm; }

std::optional<std::int32_t> TempoMap::NextChangeAfter(double ticks) const {
  // A point exactly at ticks is not after it, so upper_bound passes over it.
  auto next = std::upper_bound(points_.begin(), points_.end(), ticks,
                               [](double t, const TempoPoint& p) { return t < static_cast<double>(p.Time); });
  if (next == points_.end()) {
    return std::nullopt;
  }
  return next->Time;
}

}  // namespace tw
