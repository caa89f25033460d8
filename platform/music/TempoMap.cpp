#include "platform/music/TempoMap.h"

#include <algorithm>
#include <cmath>

namespace tw {

namespace {

constexpr double kDefaultBpm = 120.0;

// Seconds of a span of ticks at one tempo, in the order the engine uses:
// ticks / 768 * 60 / bpm.
double SpanSeconds(double ticks, double bpm) {
  return ticks / kTicksPerQuarter * 60.0 / bpm;
}

}  // namespace

TempoMap::TempoMap(const std::vector<TempoPoint>& points) {
  points_.reserve(points.size() + 1);
  for (const TempoPoint& p : points) {
    if (!(p.Bpm > 0.0) || !std::isfinite(p.Bpm)) {
      continue;
    }
    if (points_.empty() && p.Time > 0) {
      points_.push_back(TempoPoint{0, kDefaultBpm});
    }
    if (!points_.empty() && p.Time <= points_.back().Time) {
      // Several tempos at one time (or out of order): the last one wins.
      points_.back().Bpm = p.Bpm;
      continue;
    }
    points_.push_back(TempoPoint{std::max<std::int32_t>(p.Time, 0), p.Bpm});
  }
  if (points_.empty()) {
    points_.push_back(TempoPoint{0, kDefaultBpm});
  }
  seconds_.resize(points_.size());
  seconds_[0] = 0.0;
  for (std::size_t i = 1; i < points_.size(); ++i) {
    seconds_[i] = seconds_[i - 1] +
                  SpanSeconds(static_cast<double>(points_[i].Time - points_[i - 1].Time), points_[i - 1].Bpm);
  }
}

std::size_t TempoMap::IndexAtTicks(double ticks) const {
  // The last point at or before ticks; the first point for anything before it.
  auto it = std::upper_bound(points_.begin(), points_.end(), ticks,
                             [](double t, const TempoPoint& p) { return t < static_cast<double>(p.Time); });
  return it == points_.begin() ? 0 : static_cast<std::size_t>(it - points_.begin()) - 1;
}

double TempoMap::TicksToSeconds(double ticks) const {
  const std::size_t i = IndexAtTicks(ticks);
  return seconds_[i] + SpanSeconds(ticks - points_[i].Time, points_[i].Bpm);
}

double TempoMap::SecondsToTicks(double seconds) const {
  auto it = std::upper_bound(seconds_.begin(), seconds_.end(), seconds);
  const std::size_t i = it == seconds_.begin() ? 0 : static_cast<std::size_t>(it - seconds_.begin()) - 1;
  return points_[i].Time + (seconds - seconds_[i]) * points_[i].Bpm / 60.0 * kTicksPerQuarter;
}

double TempoMap::BpmAt(double ticks) const {
  return points_[IndexAtTicks(ticks)].Bpm;
}

}  // namespace tw
