#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/music/Song.h"

namespace tw {

// File ticks to music time: time = round(fileTicks * Num / Den), a tie to the
// even neighbour. Num/Den is reduced, so the products stay far inside 64 bits
// for every music time that fits 32 bits.
struct TickScale {
  std::uint64_t Num = 1;
  std::uint64_t Den = 1;
};

// A tempo change as the file gives it, already in music time.
struct RawTempo {
  std::int32_t Time = 0;
  std::uint32_t MicrosPerQuarter = 0;
};

// What reading one track gave.
struct TrackOutcome {
  std::size_t FirstEvent = 0;  // the track's events in the shared list
  std::size_t EventCount = 0;
  bool AnyEvent = false;       // at least one event read, end-of-track included
  std::int32_t EndTime = 0;    // time of the last event read (the offset when none)
  std::int32_t Warnings = 0;
  // The first damage, where it lies in the file and what it is; null when none.
  const char* Damage = nullptr;
  std::size_t DamageOffset = 0;
};

// Reads the events of track chunks into one shared song under construction.
// Each track's events are appended in file order, already in music time.
class TrackParser {
public:
  TrackParser(Song& song, std::vector<RawTempo>& tempos, TickScale scale) noexcept
      : song_(song), tempos_(tempos), scale_(scale) {}

  // body: the chunk's bytes (cut at the end of the file); fileOffset: where
  // they start in the file, for the damage report; timeOffset: music time at
  // which the track starts (non-zero for the tracks of format 2).
  TrackOutcome Parse(std::span<const std::uint8_t> body, std::size_t fileOffset, std::int32_t timeOffset);

private:
  std::uint32_t AddPayload(const std::uint8_t* data, std::size_t length, std::uint8_t lead, std::uint8_t metaType);

  Song& song_;
  std::vector<RawTempo>& tempos_;
  TickScale scale_;
};

}  // namespace tw
