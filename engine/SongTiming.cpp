/*
 * Converts between music time and seconds over a cleaned tempo map. The constructor drops bad
 * points, folds duplicate times and equal neighbours, and makes sure a point sits at time 0.
 * Seconds and Ticks then walk the spans between points, adding each finished span's length and
 * converting the remainder at that span's tempo. A map left with at most one point takes the
 * one-tempo formula, which uses the measured tempo.
 */
#include "engine/SongTiming.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "common/Error.h"

namespace tw {

namespace {

constexpr double kTicks = kTicksPerQuarter;

// Keeps the order ticks / kTicks * 60 / bpm so each span rounds the same way as the one-tempo
// formula.
double SpanSeconds(double ticks, double bpm) { return ticks / kTicks * 60.0 / bpm; }
double SpanTicks(double seconds, double bpm) { return seconds * bpm / 60.0 * kTicks; }

}  // namespace

SongTiming::SongTiming(double measuredTempo, const std::vector<TempoPoint>& points) : measuredTempo_(measuredTempo) {
  std::vector<TempoPoint> usable;
  usable.reserve(points.size());
  for (const TempoPoint& p : points) {
    if (std::isfinite(p.Bpm) && p.Bpm > 0.0) {
      usable.push_back({std::max<std::int32_t>(p.Time, 0), p.Bpm});
    }
  }
  // Stable, so that of several points at one time the last given stays last.
  std::stable_sort(usable.begin(), usable.end(),
                   [](const TempoPoint& a, const TempoPoint& b) { return a.Time < b.Time; });

  // The measured tempo fills the stretch before the first given point, or the whole song when no
  // point survives.
  if (usable.empty() || usable.front().Time > 0) {
    points_.push_back({0, measuredTempo_});
  }
  for (const TempoPoint& p : usable) {
    if (!points_.empty() && points_.back().Time == p.Time) {
      // The sort put the last given point of this time last, so overwriting leaves its tempo.
      points_.back().Bpm = p.Bpm;
    } else {
      points_.push_back(p);
    }
  }
  // Merging equal neighbours makes a song that repeats its one tempo take the
  // exact one-tempo path.
  std::vector<TempoPoint> merged;
  for (const TempoPoint& p : points_) {
    if (merged.empty() || merged.back().Bpm != p.Bpm) {
      merged.push_back(p);
    }
  }
  points_ = std::move(merged);
}

double SongTiming::Seconds(std::int32_t ticks) const {
  // The measured tempo is used even when the single remaining point holds another.
  if (OneTempo()) {
    if (measuredTempo_ == 0.0) {
      RaiseDivisionByZero();
    }
    return static_cast<double>(ticks) / kTicks * 60.0 / measuredTempo_;
  }
  if (ticks <= 0) {
    // Times before 0 continue backwards at the first tempo and give negative seconds.
    return SpanSeconds(ticks, points_.front().Bpm);
  }
  double seconds = 0.0;
  for (std::size_t k = 0; k < points_.size(); ++k) {
    const bool last = k + 1 == points_.size();
    // The last span ends at the largest int32, so every non-negative tick count returns inside the
    // loop.
    const std::int32_t end = last ? std::numeric_limits<std::int32_t>::max() : points_[k + 1].Time;
    if (ticks <= end) {
      // Example: 120 bpm at 0, 60 bpm at 2*kTicks; for 3*kTicks the first span adds 1 s and the
      // rest, one quarter at 60, adds 1 s, giving 2 s.
      return seconds + SpanSeconds(static_cast<double>(ticks) - points_[k].Time, points_[k].Bpm);
    }
    seconds += SpanSeconds(static_cast<double>(end) - points_[k].Time, points_[k].Bpm);
  }
  return seconds;  // not reached: the last span is open
}

double SongTiming::Ticks(double seconds) const {
  if (OneTempo()) {
    // No division here, so a tempo of 0 gives 0 rather than raising.
    return SpanTicks(seconds, measuredTempo_);
  }
  if (seconds <= 0.0) {
    return SpanTicks(seconds, points_.front().Bpm);
  }
  double elapsed = 0.0;
  for (std::size_t k = 0; k < points_.size(); ++k) {
    const bool last = k + 1 == points_.size();
    const double span = last ? 0.0 : SpanSeconds(static_cast<double>(points_[k + 1].Time) - points_[k].Time, points_[k].Bpm);
    if (last || seconds <= elapsed + span) {
      // With the map above, 1.5 s passes the first 1 s span and lands at 2*kTicks plus half a
      // quarter at 60 bpm.
      return points_[k].Time + SpanTicks(seconds - elapsed, points_[k].Bpm);
    }
    elapsed += span;
  }
  return 0.0;  // not reached
}

}  // namespace tw
