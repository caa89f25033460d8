/*
 * Builds Standard MIDI File and RIFF/RMI byte images for tests, so each fixture is written out
 * inside its own test. The small encoders, VarLen and Be32/Le32, feed Chunk, which Header, Track
 * and Smf build on. Meta, Tempo and Text make meta events that go into an Ev's Data. RiffChunk and
 * Rmi wrap finished bytes in RIFF framing. No state is shared, and Chunk's claimedLength lets a
 * fixture state a length that disagrees with its body.
 */
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

// Builds MIDI and RIFF bytes for the tests, so that every fixture shows in
// its own test what the file holds.
namespace tw::test {

using Bytes = std::vector<std::uint8_t>;

inline void Append(Bytes& to, const Bytes& more) { to.insert(to.end(), more.begin(), more.end()); }

// A variable-length number as the file format writes it.
inline Bytes VarLen(std::uint32_t value) {
  // Worked example: 200 (0xC8) first gives the last byte 0x48; 200 >> 7 is 1, so 0x81 is put in
  // front, giving {0x81, 0x48}. Zero gives {0x00}. The loop puts no limit on the number of bytes.
  Bytes out{static_cast<std::uint8_t>(value & 0x7F)};
  while ((value >>= 7) != 0) {
    // Each higher group is put in front with the continuation bit set, so the most significant
    // group comes first and only the final byte has bit 7 clear.
    out.insert(out.begin(), static_cast<std::uint8_t>(0x80 | (value & 0x7F)));
  }
  return out;
}

inline Bytes Be32(std::uint32_t v) {
  return {static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16),
          static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
}
// Same four bytes as Be32, least significant first, as RIFF lengths are written.
inline Bytes Le32(std::uint32_t v) {
  return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v >> 16),
          static_cast<std::uint8_t>(v >> 24)};
}

// A chunk: four-letter id, big-endian length (the body's own unless given), body.
inline Bytes Chunk(const std::string& id, const Bytes& body, std::int64_t claimedLength = -1) {
  Bytes out(id.begin(), id.end());
  // A negative claimedLength means the body's true size. Any other value is written unchanged, so
  // a fixture can claim more bytes than follow; the cast keeps only the low 32 bits.
  Append(out, Be32(claimedLength < 0 ? static_cast<std::uint32_t>(body.size())
                                     : static_cast<std::uint32_t>(claimedLength)));
  Append(out, body);
  return out;
}

// The six-byte body holds three big-endian 16-bit fields in order: format, track count, division.
inline Bytes Header(std::uint16_t format, std::uint16_t tracks, std::uint16_t division) {
  return Chunk("MThd", {static_cast<std::uint8_t>(format >> 8), static_cast<std::uint8_t>(format),
                        static_cast<std::uint8_t>(tracks >> 8), static_cast<std::uint8_t>(tracks),
                        static_cast<std::uint8_t>(division >> 8), static_cast<std::uint8_t>(division)});
}

// Track events: a delta time followed by the event's bytes, as written.
struct Ev {
  std::uint32_t Delta;
  // Written raw after the delta, status byte included; nothing here applies running status.
  Bytes Data;
};

// With endOfTrack false, a caller can append more delta/event pairs itself and close the track
// with a later TrackBody.
inline Bytes TrackBody(std::initializer_list<Ev> events, bool endOfTrack = true) {
  Bytes out;
  for (const Ev& e : events) {
    Append(out, VarLen(e.Delta));
    Append(out, e.Data);
  }
  if (endOfTrack) {
    // Delta 0, then the end-of-track meta event FF 2F with zero length.
    Append(out, {0x00, 0xFF, 0x2F, 0x00});
  }
  return out;
}

inline Bytes Track(std::initializer_list<Ev> events, bool endOfTrack = true) {
  return Chunk("MTrk", TrackBody(events, endOfTrack));
}

inline Bytes Smf(std::uint16_t format, std::uint16_t division, std::initializer_list<Bytes> tracks) {
  // The track count comes from the list's size, so the header counts whatever chunks are passed,
  // MTrk or not.
  Bytes out = Header(format, static_cast<std::uint16_t>(tracks.size()), division);
  for (const Bytes& t : tracks) {
    Append(out, t);
  }
  return out;
}

inline Bytes Meta(std::uint8_t type, const Bytes& data) {
  Bytes out{0xFF, type};
  // The meta length is a variable-length number, so data of 128 bytes or more takes two or more
  // length bytes.
  Append(out, VarLen(static_cast<std::uint32_t>(data.size())));
  Append(out, data);
  return out;
}
// Only the low three bytes are written, big-endian: 500000 (0x07A120) becomes 07 A1 20.
inline Bytes Tempo(std::uint32_t microsPerQuarter) {
  return Meta(
      0x51, {static_cast<std::uint8_t>(microsPerQuarter >> 16),
             static_cast<std::uint8_t>(microsPerQuarter >> 8), static_cast<std::uint8_t>(microsPerQuarter)});
}
inline Bytes Text(std::uint8_t type, const std::string& text) {
  // The string's bytes go in unchanged, with no charset conversion, so tests can write raw
  // non-UTF-8 text.
  return Meta(type, Bytes(text.begin(), text.end()));
}

// A RIFF chunk, little-endian length, padded to an even size.
inline Bytes RiffChunk(const std::string& id, const Bytes& body) {
  Bytes out(id.begin(), id.end());
  // The length counts the body only, not the pad byte added below.
  Append(out, Le32(static_cast<std::uint32_t>(body.size())));
  Append(out, body);
  if (body.size() % 2 != 0) {
    out.push_back(0);
  }
  return out;
}
inline Bytes Rmi(std::initializer_list<Bytes> chunks) {
  Bytes body{'R', 'M', 'I', 'D'};
  for (const Bytes& c : chunks) {
    Append(body, c);
  }
  Bytes out{'R', 'I', 'F', 'F'};
  Append(out, Le32(static_cast<std::uint32_t>(body.size())));
  Append(out, body);
  // The outer length counts "RMID" plus every chunk; the chunks are appended exactly as passed.
  return out;
}

}  // namespace tw::test
