/*
 * Turns the bytes of one MIDI track chunk into SongEvents appended to a shared Song, converting
 * each delta time from file ticks to music time through the TickScale and the track's time offset.
 * Channel messages go straight into the event list. SysEx, escaped bytes and text metas copy their
 * data into the song's byte store through AddPayload, and their event carries the payload index.
 * Tempo changes go to a separate RawTempo list. Reading stops at the end-of-track meta, at the end
 * of the bytes or at the first damage, which TrackOutcome reports with its file offset.
 */
#include "platform/music/TrackParser.h"

#include <cstring>
#include <limits>

namespace tw {

namespace {

constexpr std::uint8_t kStatusSysEx = 0xF0;
constexpr std::uint8_t kStatusEscape = 0xF7;
constexpr std::uint8_t kStatusMeta = 0xFF;
constexpr std::uint8_t kMetaEndOfTrack = 0x2F;
constexpr std::uint8_t kMetaSetTempo = 0x51;
constexpr int kMaxVarLenBytes = 4;

// The damages that cut a track, as the user reads them.
constexpr const char* kDamageTruncated = "la traccia finisce a metà di un evento";
constexpr const char* kDamageVarLen = "un numero a lunghezza variabile supera i 4 byte";
constexpr const char* kDamageLength = "la lunghezza di un evento supera la fine della traccia";
constexpr const char* kDamageNoStatus = "un byte di dati senza un messaggio a cui appartenere";
constexpr const char* kDamageDataByte = "un messaggio ha un byte di dati non valido";
constexpr const char* kDamageTime = "il tempo dell'evento supera il limite della durata";

// Truncated means the bytes ran out before a byte without the high bit; TooLong means four bytes
// all had the high bit set.
enum class VarLen { Ok, Truncated, TooLong };

// Variable-length numbers stop at 4 bytes (28 bits); a fifth byte is damage.
inline VarLen ReadVarLen(const std::uint8_t*& p, const std::uint8_t* end, std::uint32_t& value) noexcept {
  std::uint32_t v = 0;
  for (int i = 0; i < kMaxVarLenBytes; ++i) {
    if (p == end) {
      return VarLen::Truncated;
    }
    const std::uint8_t b = *p++;
    // Each byte adds its low 7 bits below those read so far, most significant first: 0x81 0x00
    // gives 128.
    v = (v << 7) | (b & 0x7Fu);
    if ((b & 0x80u) == 0) {
      value = v;
      return VarLen::Ok;
    }
  }
  return VarLen::TooLong;
}

// Data bytes that follow the system common and real-time status bytes on the
// wire. In a file they are illegal; we skip them with their data and keep the
// running status, so the music around them still plays.
inline int SystemDataBytes(std::uint8_t status) noexcept {
  switch (status) {
    case 0xF1:
    case 0xF3:
      return 1;
    case 0xF2:
      return 2;
    default:
      return 0;
  }
}

}  // namespace

// Returns the payload's index, or the 32-bit maximum when the payload list is full or the byte
// store would pass 32-bit offsets; the caller then drops the event.
std::uint32_t TrackParser::AddPayload(const std::uint8_t* data, std::size_t length, std::uint8_t lead,
                                      std::uint8_t metaType) {
  const std::size_t total = length + (lead != 0 ? 1 : 0);
  if (song_.Payloads.size() >= kMaxPayloads ||
      song_.Bytes.size() + total > std::numeric_limits<std::uint32_t>::max()) {
    return std::numeric_limits<std::uint32_t>::max();
  }
  const auto offset = static_cast<std::uint32_t>(song_.Bytes.size());
  if (lead != 0) {
    song_.Bytes.push_back(lead);
  }
  song_.Bytes.insert(song_.Bytes.end(), data, data + length);
  // The length counts the lead byte, so a SysEx payload holds the whole message starting with
  // 0xF0.
  song_.Payloads.push_back(SongPayload{offset, static_cast<std::uint32_t>(total), metaType});
  return static_cast<std::uint32_t>(song_.Payloads.size() - 1);
}

TrackOutcome TrackParser::Parse(std::span<const std::uint8_t> body, std::size_t fileOffset,
                                std::int32_t timeOffset) {
  TrackOutcome out;
  std::vector<SongEvent>& events = song_.Events;
  out.FirstEvent = events.size();
  out.EndTime = timeOffset;

  const std::uint8_t* const begin = body.data();
  const std::uint8_t* p = begin;
  const std::uint8_t* const end = begin + body.size();
  const std::uint64_t num = scale_.Num;
  const std::uint64_t den = scale_.Den;
  // The last file tick whose music time still fits 32 bits after the offset:
  // ticks * num / den < room + 1/2, so that rounding cannot carry past it.
  const std::int64_t room = std::int64_t{std::numeric_limits<std::int32_t>::max()} - timeOffset;
  // With num = den = 1 and room = 10: (21 × 1 − 1) / 2 = 10, the last tick that still lands on the
  // 32-bit maximum.
  const std::uint64_t limit = ((2 * static_cast<std::uint64_t>(room > 0 ? room : 0) + 1) * den - 1) / (2 * num);

  // ticks counts file ticks from the chunk's start; time is recomputed only when a delta moves it,
  // so events with delta 0 share the previous time.
  std::uint64_t ticks = 0;
  std::int32_t time = timeOffset;
  // 0 means no running status yet, so data bytes before any channel status are damage.
  std::uint8_t running = 0;

  // Every caller breaks out of the loop right after it, so only the first damage is kept; the
  // offset points at the event's delta, not at the bad byte.
  auto damage = [&](const char* what, const std::uint8_t* at) {
    out.Damage = what;
    out.DamageOffset = fileOffset + static_cast<std::size_t>(at - begin);
    ++out.Warnings;
  };
  // The payload index is spread over the event's three data bytes, lowest first.
  auto addPayloadEvent = [&](SongEventKind kind, std::uint32_t index) {
    if (index == std::numeric_limits<std::uint32_t>::max()) {
      ++out.Warnings;  // the side store is full: the event is dropped
      return;
    }
    events.push_back(SongEvent{time, kind, static_cast<std::uint8_t>(index & 0xFF),
                               static_cast<std::uint8_t>((index >> 8) & 0xFF),
                               static_cast<std::uint8_t>((index >> 16) & 0xFF)});
  };

  while (p < end) {
    const std::uint8_t* const eventStart = p;
    std::uint32_t delta;
    // A byte below 0x80 is a whole one-byte variable-length number, so the loop is not needed.
    if (*p < 0x80) {
      delta = *p++;
    } else {
      const VarLen r = ReadVarLen(p, end, delta);
      if (r != VarLen::Ok) {
        damage(r == VarLen::TooLong ? kDamageVarLen : kDamageTruncated, eventStart);
        break;
      }
    }
    if (delta != 0) {
      ticks += delta;
      if (ticks > limit) {
        damage(kDamageTime, eventStart);
        break;
      }
      if (num == den) {
        time = timeOffset + static_cast<std::int32_t>(ticks);
      } else {
        // Rounds to nearest with a tie to even: with num 1 and den 2, tick 3 gives 1.5, the
        // doubled rest equals den and q = 1 is odd, so time is 2; tick 1 gives 0.5 and stays 0.
        const std::uint64_t product = ticks * num;
        std::uint64_t q = product / den;
        const std::uint64_t twiceRest = 2 * (product - q * den);
        if (twiceRest > den || (twiceRest == den && (q & 1u) != 0)) {
          ++q;
        }
        time = timeOffset + static_cast<std::int32_t>(q);
      }
    }
    if (p == end) {
      damage(kDamageTruncated, eventStart);
      break;
    }

    const std::uint8_t lead = *p;
    if (lead < 0xF0) {
      std::uint8_t status = running;
      // A byte with the high bit is a new channel status and becomes the running one; otherwise
      // the byte is already the first data byte and p stays on it.
      if ((lead & 0x80u) != 0) {
        status = lead;
        running = lead;
        ++p;
      } else if (status == 0) {
        damage(kDamageNoStatus, eventStart);
        break;
      }
      const bool oneByte = (status & 0xE0u) == 0xC0u;  // program change, channel pressure
      if (end - p < (oneByte ? 1 : 2)) {
        damage(kDamageTruncated, eventStart);
        break;
      }
      const std::uint8_t d1 = p[0];
      const std::uint8_t d2 = oneByte ? 0 : p[1];
      if (((d1 | d2) & 0x80u) != 0) {
        damage(kDamageDataByte, eventStart);
        break;
      }
      p += oneByte ? 1 : 2;
      events.push_back(SongEvent{time, SongEventKind::Channel, status, d1, d2});
      out.AnyEvent = true;
      out.EndTime = time;
      continue;
    }

    ++p;
    if (lead == kStatusSysEx || lead == kStatusEscape || lead == kStatusMeta) {
      std::uint8_t metaType = 0;
      if (lead == kStatusMeta) {
        if (p == end) {
          damage(kDamageTruncated, eventStart);
          break;
        }
        metaType = *p++;
      }
      std::uint32_t length;
      const VarLen r = ReadVarLen(p, end, length);
      if (r != VarLen::Ok) {
        damage(r == VarLen::TooLong ? kDamageVarLen : kDamageTruncated, eventStart);
        break;
      }
      if (length > static_cast<std::size_t>(end - p)) {
        damage(kDamageLength, eventStart);
        break;
      }
      const std::uint8_t* const data = p;
      p += length;
      // Zero-length SysEx and escape events still count as events and move EndTime, though nothing
      // is stored for them.
      out.AnyEvent = true;
      out.EndTime = time;
      if (lead == kStatusSysEx) {
        if (length != 0) {
          addPayloadEvent(SongEventKind::SysEx, AddPayload(data, length, kStatusSysEx, 0));
        }
      } else if (lead == kStatusEscape) {
        if (length != 0) {
          addPayloadEvent(SongEventKind::Escape, AddPayload(data, length, 0, 0));
        }
      } else if (metaType == kMetaEndOfTrack) {
        break;  // whatever the chunk holds after it is not part of the track
      } else if (metaType == kMetaSetTempo) {
        // Three big-endian bytes of microseconds per quarter; a shorter meta, or a value of 0,
        // gives no tempo.
        const std::uint32_t micros =
            length >= 3 ? (std::uint32_t{data[0]} << 16) | (std::uint32_t{data[1]} << 8) | data[2] : 0;
        if (micros == 0) {
          ++out.Warnings;  // no tempo can be taken from it
        } else {
          // Tempos are kept apart with their music time and are not among the track's events.
          tempos_.push_back(RawTempo{time, micros});
        }
      } else if (metaType >= kMetaText && metaType <= kMetaCuePoint) {
        // Only metas from kMetaText to kMetaCuePoint are kept; any other meta type is skipped
        // without a warning.
        addPayloadEvent(SongEventKind::Text, AddPayload(data, length, 0, metaType));
      }
      continue;
    }

    // 0xF1..0xF6, 0xF8..0xFE: messages for the wire, illegal in a file.
    for (int n = SystemDataBytes(lead); n > 0 && p < end && *p < 0x80; --n) {
      // The skip stops early at a status byte or the chunk's end, so a short message does not
      // swallow the next event's delta.
      ++p;
    }
    // Each such message is one warning, yet it still counts as an event and leaves the running
    // status unchanged.
    ++out.Warnings;
    out.AnyEvent = true;
    out.EndTime = time;
  }

  // Counts only the events this call appended, since the list is shared by every track.
  out.EventCount = events.size() - out.FirstEvent;
  return out;
}

}  // namespace tw
