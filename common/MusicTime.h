#pragma once

#include <cstdint>

// Music time as every part of the player counts it: the file reader, the
// sequencer and the engine.

namespace tw {

// Music time: ticks, 768 to a quarter note.
inline constexpr std::int32_t kTicksPerQuarter = 768;

// The tempo of a song that sets none (the standard MIDI file's default).
inline constexpr double kDefaultBpm = 120.0;

// A point of a song's tempo map: from Time on (music time) the tempo is Bpm.
struct TempoPoint {
  std::int32_t Time = 0;
  double Bpm = kDefaultBpm;
};

// Seconds of a span of ticks at one tempo, as ticks / 768 * 60 / bpm in
// double precision and in exactly that order: the ties (2.5 s, 500.5 ticks)
// that whole seconds and seek points depend on then come out the same on
// every machine.
constexpr double SpanSeconds(double ticks, double bpm) noexcept {
  return ticks / kTicksPerQuarter * 60.0 / bpm;
}

// Ticks of a span of seconds at one tempo; the inverse of SpanSeconds.
constexpr double SpanTicks(double seconds, double bpm) noexcept {
  return seconds * bpm / 60.0 * kTicksPerQuarter;
}

}  // namespace tw
