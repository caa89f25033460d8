#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/midifile/Song.h"
#include "platform/midifile/SongOrder.h"

namespace tw {

// File ticks to music time: time = round(fileTicks * Num / Den), a tie to the
// even neighbour. Num/Den is reduced, so the products stay far inside 64 bits
// for every music time that fits 32 bits.
struct TickScale {
  std::uint64_t Num = 1;
  std::uint64_t Den = 1;
  double Ratio = 1.0;  // Num / Den, for a first guess that avoids a division
};

// The scale of a file's division (the header's 16 bits as they stand):
// ticks per quarter note scale directly; SMPTE division counts real time
// (frames per second times ticks per frame) and is converted at 120 beats per
// minute, so that the file's tempo events do not change the timing of such a
// file. False for a division of 0, which has no scale.
bool ScaleOf(std::uint16_t division, TickScale& scale);

// A tempo change as the file gives it, already in music time.
struct RawTempo {
  std::int32_t Time = 0;
  std::uint32_t MicrosPerQuarter = 0;
};

// A song under construction. Its event list is reserved beforehand from
// CountEvents or MostEvents; its pages are touched only as events arrive.
struct SongBuilder {
  explicit SongBuilder(Song& song) : Target(song) {}

  // Stores the next event in playing order.
  [[gnu::always_inline]] void Put(const SongEvent& e) {
    Order.Add(Target.Events, Target.Events.size(), e);
    Target.Events.push_back(e);
  }
  // Ends the last tick.
  void Finish();

  Song& Target;
  std::vector<RawTempo> Tempos;
  NoteOrder Order;
};

// What reading one track gave.
struct TrackOutcome {
  bool AnyEvent = false;     // at least one event read, end-of-track included
  std::int32_t EndTime = 0;  // time of the last event read (the start when none)
  std::int32_t Warnings = 0;
  // The first damage, where it lies in the file and what it is; null when none.
  const char* Damage = nullptr;
  std::size_t DamageOffset = 0;
};

// Reads one track chunk's events, in music time, into the song under
// construction. Several readers may append to one song in turns: each call
// of ReadUntil appends the track's events up to a time, so that tracks can
// be read side by side straight into playing order.
class TrackReader {
 public:
  // body: the chunk's bytes (cut at the end of the file); fileOffset: where
  // they start in the file, for the damage report; timeOffset: music time at
  // which the track starts (non-zero for the tracks of format 2); track: the
  // chunk's number, kept with each payload.
  TrackReader(std::span<const std::uint8_t> body, std::size_t fileOffset, std::int32_t timeOffset,
              TickScale scale, std::uint16_t track) noexcept;

  // No event is left.
  bool Done() const noexcept { return done_; }
  // The time of the next event; meaningful while not Done.
  std::int32_t NextTime() const noexcept { return time_; }

  // Puts every event up to and including time limit into the song (their
  // bytes into its side store, tempo changes into the builder's list).
  void ReadUntil(std::int32_t limit, SongBuilder& out);

  const TrackOutcome& Outcome() const noexcept { return outcome_; }

  // An upper bound of the events a track chunk adds to a song, found by
  // skimming its bytes; exact for an undamaged track.
  static std::size_t CountEvents(std::span<const std::uint8_t> body) noexcept;
  // A bound of the same without reading the bytes: every event kept takes at
  // least two of them (a one-byte delta time and, by running status, the one
  // data byte of a program change or channel pressure); SysEx, escapes and
  // texts take more, and the note order only moves events.
  static std::size_t MostEvents(std::span<const std::uint8_t> body) noexcept { return body.size() / 2; }

 private:
  [[gnu::cold]] void Damage(const char* what, const std::uint8_t* at) noexcept;
  // Reads channel messages up to time limit while nothing else comes; true
  // when it stopped before an event that ReadOtherEvent must read.
  bool ReadChannelEvents(std::int32_t limit, SongBuilder& out);
  // Reads the next event, whatever its kind or damage, and the delta time after it.
  [[gnu::noinline]] void ReadOtherEvent(SongBuilder& out);
  // Reads the delta time before the next event; false (and Done) when the
  // track ends there or is damaged.
  bool ReadDelta() noexcept;

  const std::uint8_t* begin_;
  const std::uint8_t* p_;
  const std::uint8_t* end_;
  std::size_t fileOffset_;
  std::int32_t timeOffset_;
  TickScale scale_;
  std::uint64_t limitTicks_;
  std::uint64_t ticks_ = 0;
  std::int32_t time_;
  std::uint8_t running_ = 0;
  std::uint16_t track_;
  bool done_ = false;
  const std::uint8_t* eventStart_ = nullptr;
  TrackOutcome outcome_;
};

}  // namespace tw
