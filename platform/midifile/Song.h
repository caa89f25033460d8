#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "common/MidiBytes.h"
#include "common/MusicTime.h"

// A MIDI song in memory, as the file reader makes it and the sequencer plays
// it. Every time is music time: ticks, 768 to a quarter note.

namespace tw {

enum class SongEventKind : std::uint8_t {
  // A channel message: Status (0x80..0xEF), Data1, and Data2 (0 for the
  // two-byte messages 0xC0..0xDF). A note-on of velocity 0 is kept as it
  // stands; players treat it as a note-off.
  Channel = 0,
  // A system exclusive message; its payload is 0xF0 followed by the bytes the
  // file holds after the length (normally ending in 0xF7).
  SysEx = 1,
  // An escaped event of the file (0xF7 with a length): its payload is sent as
  // it stands, without any byte added (a SysEx continuation or any message).
  Escape = 2,
  // A text meta event (text, copyright, track name, instrument, lyric,
  // marker, cue point); its payload is the text's bytes and its payload record
  // tells the meta type (kMetaText..kMetaCuePoint).
  Text = 3,
};

// One event, 8 bytes. Channel events carry their message in place; the other
// kinds carry a 24-bit index into Song::Payloads in Status (bits 0-7), Data1
// (bits 8-15) and Data2 (bits 16-23).
struct SongEvent {
  std::int32_t Time = 0;
  SongEventKind Kind = SongEventKind::Channel;
  std::uint8_t Status = 0;
  std::uint8_t Data1 = 0;
  std::uint8_t Data2 = 0;

  std::uint32_t PayloadIndex() const noexcept {
    return static_cast<std::uint32_t>(Status) | (static_cast<std::uint32_t>(Data1) << 8) |
           (static_cast<std::uint32_t>(Data2) << 16);
  }
  bool IsNoteOn() const noexcept {
    return Kind == SongEventKind::Channel && KindOf(Status) == kNoteOn && Data2 != 0;
  }
  bool IsNoteOff() const noexcept {
    return Kind == SongEventKind::Channel &&
           (KindOf(Status) == kNoteOff || (KindOf(Status) == kNoteOn && Data2 == 0));
  }
};
static_assert(sizeof(SongEvent) == 8, "events stay 8 bytes resident");

// The most payloads a song can index from an event.
inline constexpr std::uint32_t kMaxPayloads = 1u << 24;

// Where an event's bytes lie in Song::Bytes.
struct SongPayload {
  std::uint32_t Offset = 0;
  std::uint32_t Length = 0;
  std::uint8_t MetaType = 0;  // the meta type of a Text event, 0 otherwise
  // The track chunk the event came from, counting from 0 (the first track
  // names the song); a song of more tracks counts the rest as the last.
  std::uint16_t Track = 0;
};

struct Song {
  // From the file's header: format 0, 1 or 2, and the division as the file
  // gives it (ticks per quarter note, or negative for SMPTE timing).
  std::int32_t Format = 0;
  std::int32_t Division = 0;
  // The tracks actually read.
  std::int32_t Tracks = 0;

  // Every event in playing order: sorted by Time; equal times keep the file's
  // order (track by track), except that at one tick a note-off that ends a
  // note sounding from before comes ahead of a note-on of the same key and
  // channel. Tempo changes and end-of-track events are not in this list.
  std::vector<SongEvent> Events;
  std::vector<SongPayload> Payloads;
  std::vector<std::uint8_t> Bytes;

  // The tempo map: sorted by time, the first point at 0, no two points at one
  // time; 120 bpm at 0 when the file sets no tempo.
  std::vector<TempoPoint> TempoPoints{TempoPoint{0, kDefaultBpm}};

  // The time of the song's last event, end-of-track included.
  std::int32_t Length = 0;

  // Damaged parts skipped while reading (events, tracks cut short).
  std::int32_t Warnings = 0;

  std::span<const std::uint8_t> PayloadOf(const SongEvent& event) const {
    const SongPayload& p = Payloads[event.PayloadIndex()];
    return std::span<const std::uint8_t>(Bytes.data() + p.Offset, p.Length);
  }
  std::string_view TextOf(const SongEvent& event) const {
    const auto bytes = PayloadOf(event);
    return std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
  std::uint8_t MetaTypeOf(const SongEvent& event) const { return Payloads[event.PayloadIndex()].MetaType; }
  std::uint16_t TrackOf(const SongEvent& event) const { return Payloads[event.PayloadIndex()].Track; }
};

}  // namespace tw
