#include "platform/midifile/TrackReader.h"

#include <limits>
#include <numeric>

#include "common/MidiBytes.h"

namespace tw {

namespace {

constexpr int kMaxVarLenBytes = 4;
// A variable-length number's bytes: 7 bits of value, and a flag that another follows.
constexpr std::uint32_t kVarLenBits = 0x7F;
constexpr std::uint32_t kVarLenMore = 0x80;
constexpr std::uint32_t kNoPayload = std::numeric_limits<std::uint32_t>::max();

// The damages that cut a track, as the user reads them.
constexpr const char* kDamageTruncated = "la traccia finisce a metà di un evento";
constexpr const char* kDamageVarLen = "un numero a lunghezza variabile supera i 4 byte";
constexpr const char* kDamageLength = "la lunghezza di un evento supera la fine della traccia";
constexpr const char* kDamageNoStatus = "un byte di dati senza un messaggio a cui appartenere";
constexpr const char* kDamageDataByte = "un messaggio ha un byte di dati non valido";
constexpr const char* kDamageTime = "il tempo dell'evento supera il limite della durata";

enum class VarLen { Ok, Truncated, TooLong };

// Variable-length numbers stop at 4 bytes (28 bits); a fifth byte is damage.
inline VarLen ReadVarLen(const std::uint8_t*& p, const std::uint8_t* end, std::uint32_t& value) noexcept {
  std::uint32_t v = 0;
  for (int i = 0; i < kMaxVarLenBytes; ++i) {
    if (p == end) {
      return VarLen::Truncated;
    }
    const std::uint8_t b = *p++;
    v = (v << 7) | (b & kVarLenBits);
    if ((b & kVarLenMore) == 0) {
      value = v;
      return VarLen::Ok;
    }
  }
  return VarLen::TooLong;
}

const char* VarLenDamage(VarLen r) noexcept {
  return r == VarLen::TooLong ? kDamageVarLen : kDamageTruncated;
}

// Data bytes that follow the system common and real-time status bytes on the
// wire. In a file they are illegal; we skip them with their data and keep the
// running status, so the music around them still plays.
inline int SystemDataBytes(std::uint8_t status) noexcept {
  switch (status) {
    case kTimeCodeQuarterFrame:
    case kSongSelect:
      return 1;
    case kSongPositionPointer:
      return 2;
    default:
      return 0;
  }
}

inline std::int32_t ToMusicTime(std::uint64_t ticks, TickScale scale, std::int32_t offset) noexcept {
  if (scale.Num == scale.Den) {
    return offset + static_cast<std::int32_t>(ticks);
  }
  // A division per event would cost more than the rest of the reading: the
  // quotient is guessed in floating point, whose error here is far below one
  // (ticks < 2^38, the result < 2^31), and set right by its exact remainder.
  // Both fit a signed 64-bit number, whose conversions are single instructions.
  const std::uint64_t product = ticks * scale.Num;
  auto q = static_cast<std::uint64_t>(
      static_cast<std::int64_t>(static_cast<double>(static_cast<std::int64_t>(ticks)) * scale.Ratio));
  auto rest = static_cast<std::int64_t>(product - q * scale.Den);
  const auto den = static_cast<std::int64_t>(scale.Den);
  if (rest < 0) {
    --q;
    rest += den;
  } else if (rest >= den) {
    ++q;
    rest -= den;
  }
  const std::int64_t twiceRest = 2 * rest;
  if (twiceRest > den || (twiceRest == den && (q & 1u) != 0)) {
    ++q;
  }
  return offset + static_cast<std::int32_t>(q);
}

// Appends a payload to the side store; kNoPayload when the store is full.
std::uint32_t AddPayload(Song& song, const std::uint8_t* data, std::size_t length, std::uint8_t lead,
                         std::uint8_t metaType, std::uint16_t track) {
  const std::size_t total = length + (lead != 0 ? 1 : 0);
  if (song.Payloads.size() >= kMaxPayloads ||
      song.Bytes.size() + total > std::numeric_limits<std::uint32_t>::max()) {
    return kNoPayload;
  }
  const auto offset = static_cast<std::uint32_t>(song.Bytes.size());
  if (lead != 0) {
    song.Bytes.push_back(lead);
  }
  song.Bytes.insert(song.Bytes.end(), data, data + length);
  song.Payloads.push_back(SongPayload{offset, static_cast<std::uint32_t>(total), metaType, track});
  return static_cast<std::uint32_t>(song.Payloads.size() - 1);
}

// Music time counts these ticks a second at 120 beats per minute.
constexpr std::uint64_t kMusicTicksPerSecondAt120 = 2 * kTicksPerQuarter;

}  // namespace

bool ScaleOf(std::uint16_t division, TickScale& scale) {
  std::uint64_t num = 0;
  std::uint64_t den = 0;
  if ((division & 0x8000u) == 0) {
    num = kTicksPerQuarter;
    den = division;
  } else {
    const int fps = -static_cast<int>(static_cast<std::int8_t>(division >> 8));
    const std::uint64_t ticksPerFrame = division & 0xFFu;
    if (fps == 29) {
      // 29 stands for the drop-frame rate of 30000/1001 frames per second.
      num = kMusicTicksPerSecondAt120 * 1001;
      den = 30000 * ticksPerFrame;
    } else {
      num = kMusicTicksPerSecondAt120;
      den = static_cast<std::uint64_t>(fps) * ticksPerFrame;
    }
  }
  if (den == 0) {
    return false;
  }
  const std::uint64_t g = std::gcd(num, den);
  // num and den are divided by their greatest common divisor: exactly.
  scale = TickScale{
      num / g, den / g,
      static_cast<double>(num / g) / static_cast<double>(den / g)};  // NOLINT(bugprone-integer-division)
  return true;
}

void SongBuilder::Finish() { Order.Finish(Target.Events); }

TrackReader::TrackReader(std::span<const std::uint8_t> body, std::size_t fileOffset, std::int32_t timeOffset,
                         TickScale scale, std::uint16_t track) noexcept
    : begin_(body.data()),
      p_(body.data()),
      end_(body.data() + body.size()),
      fileOffset_(fileOffset),
      timeOffset_(timeOffset),
      scale_(scale),
      time_(timeOffset),
      track_(track) {
  // The last file tick whose music time still fits 32 bits after the offset:
  // ticks * num / den < room + 1/2, so that rounding cannot carry past it.
  const std::int64_t room = std::int64_t{std::numeric_limits<std::int32_t>::max()} - timeOffset;
  limitTicks_ = ((2 * static_cast<std::uint64_t>(room > 0 ? room : 0) + 1) * scale.Den - 1) / (2 * scale.Num);
  outcome_.EndTime = timeOffset;
  ReadDelta();
}

void TrackReader::Damage(const char* what, const std::uint8_t* at) noexcept {
  if (outcome_.Damage == nullptr) {
    outcome_.Damage = what;
    outcome_.DamageOffset = fileOffset_ + static_cast<std::size_t>(at - begin_);
  }
  ++outcome_.Warnings;
  done_ = true;
}

bool TrackReader::ReadDelta() noexcept {
  eventStart_ = p_;
  if (p_ == end_) {
    done_ = true;  // the chunk ends between events: no end-of-track, no harm
    return false;
  }
  std::uint32_t delta;
  const VarLen r = ReadVarLen(p_, end_, delta);
  if (r != VarLen::Ok) {
    Damage(VarLenDamage(r), eventStart_);
    return false;
  }
  ticks_ += delta;
  if (ticks_ > limitTicks_) {
    Damage(kDamageTime, eventStart_);
    return false;
  }
  time_ = ToMusicTime(ticks_, scale_, timeOffset_);
  if (p_ == end_) {
    Damage(kDamageTruncated, eventStart_);
    return false;
  }
  return true;
}

void TrackReader::ReadUntil(std::int32_t limit, SongBuilder& out) {
  while (!done_ && time_ <= limit) {
    if (ReadChannelEvents(limit, out)) {
      ReadOtherEvent(out);
    }
  }
}

[[gnu::always_inline]] inline bool TrackReader::ReadChannelEvents(std::int32_t limit, SongBuilder& out) {
  // The state lives in locals while the loop runs (stores into the event list
  // could alias the members) and goes back at the end.
  const std::uint8_t* p = p_;
  const std::uint8_t* const end = end_;
  const std::uint64_t limitTicks = limitTicks_;
  const TickScale scale = scale_;
  const std::int32_t timeOffset = timeOffset_;
  const std::uint8_t* deltaStart = eventStart_;
  std::uint64_t ticks = ticks_;
  std::int32_t time = time_;
  std::int32_t lastTime = outcome_.EndTime;
  std::uint8_t running = running_;
  std::ptrdiff_t runSize = running == 0 ? 0 : HasOneDataByte(running) ? 1 : 2;
  bool any = false;
  bool other = false;
  for (;;) {
    // The delta time is read: p stands at the event's first byte, which
    // exists, and time is within the limit.
    // A message's size is taken by a branch on its status byte, and kept for
    // the running status: the next event's place then does not wait for the
    // load of this one's status byte.
    const std::uint8_t* q = p;
    const std::uint8_t lead = *q;
    std::uint8_t status = running;
    std::ptrdiff_t size = runSize;
    if (lead < kStatusBit) {
      if (size == 0) {
        other = true;  // no running status yet
        break;
      }
    } else if (lead < kProgramChange || (lead >= kPitchBend && lead < kSysEx)) {
      status = lead;
      size = 2;
      ++q;
    } else if (lead < kPitchBend) {
      status = lead;  // program change, channel pressure
      size = 1;
      ++q;
    } else {
      other = true;  // not a channel message
      break;
    }
    if (end - q < size) {
      other = true;  // cut short
      break;
    }
    const std::uint8_t d1 = q[0];
    const std::uint8_t d2 = size == 2 ? q[1] : 0;
    if (((d1 | d2) & kStatusBit) != 0) {
      other = true;  // damaged
      break;
    }
    out.Put(SongEvent{time, SongEventKind::Channel, status, d1, d2});
    running = status;
    runSize = size;
    any = true;
    lastTime = time;
    p = q + size;

    // The delta time of the next event: one or two bytes in the common case.
    deltaStart = p;
    if (p == end) {
      done_ = true;  // the chunk ends between events: no end-of-track, no harm
      break;
    }
    std::uint32_t delta;
    if (*p < kVarLenMore) {
      delta = *p++;
    } else if (end - p >= 2 && p[1] < kVarLenMore) {
      delta = ((p[0] & kVarLenBits) << 7) | p[1];
      p += 2;
    } else {
      const VarLen r = ReadVarLen(p, end, delta);
      if (r != VarLen::Ok) {
        Damage(VarLenDamage(r), deltaStart);
        break;
      }
    }
    if (delta != 0) {
      ticks += delta;
      if (ticks > limitTicks) {
        Damage(kDamageTime, deltaStart);
        break;
      }
      time = ToMusicTime(ticks, scale, timeOffset);
    }
    if (p == end) {
      Damage(kDamageTruncated, deltaStart);
      break;
    }
    if (time > limit) {
      break;
    }
  }
  p_ = p;
  eventStart_ = deltaStart;
  ticks_ = ticks;
  time_ = time;
  running_ = running;
  if (any) {
    outcome_.AnyEvent = true;
    outcome_.EndTime = lastTime;
  }
  return other;
}

void TrackReader::ReadOtherEvent(SongBuilder& out) {
  Song& song = out.Target;
  const std::uint8_t* p = p_;
  const std::uint8_t* const end = end_;
  const std::int32_t time = time_;

  auto addPayloadEvent = [&](SongEventKind kind, std::uint32_t index) {
    if (index == kNoPayload) {
      ++outcome_.Warnings;  // the side store is full: the event is dropped
      return;
    }
    const SongEvent e{time, kind, static_cast<std::uint8_t>(index & 0xFF),
                      static_cast<std::uint8_t>((index >> 8) & 0xFF),
                      static_cast<std::uint8_t>((index >> 16) & 0xFF)};
    out.Put(e);
  };

  // p stands at the event's first byte, which exists.
  const std::uint8_t lead = *p;
  if (lead < kSysEx) {
    // A channel message the fast loop left: no running status, or damaged.
    std::uint8_t status = running_;
    if ((lead & kStatusBit) != 0) {
      status = lead;
      running_ = lead;
      ++p;
    } else if (status == 0) {
      Damage(kDamageNoStatus, eventStart_);
      return;
    }
    const bool oneByte = HasOneDataByte(status);
    if (end - p < (oneByte ? 1 : 2)) {
      Damage(kDamageTruncated, eventStart_);
      return;
    }
    const std::uint8_t d1 = p[0];
    const std::uint8_t d2 = oneByte ? 0 : p[1];
    if (((d1 | d2) & kStatusBit) != 0) {
      Damage(kDamageDataByte, eventStart_);
      return;
    }
    p += oneByte ? 1 : 2;
    out.Put(SongEvent{time, SongEventKind::Channel, status, d1, d2});
  } else if (lead == kSysEx || lead == kEndOfSysEx || lead == kMetaEvent) {
    ++p;
    std::uint8_t metaType = 0;
    if (lead == kMetaEvent) {
      if (p == end) {
        Damage(kDamageTruncated, eventStart_);
        return;
      }
      metaType = *p++;
    }
    std::uint32_t length;
    const VarLen r = ReadVarLen(p, end, length);
    if (r != VarLen::Ok) {
      Damage(VarLenDamage(r), eventStart_);
      return;
    }
    if (length > static_cast<std::size_t>(end - p)) {
      Damage(kDamageLength, eventStart_);
      return;
    }
    const std::uint8_t* const data = p;
    p += length;
    if (lead == kSysEx) {
      if (length != 0) {
        addPayloadEvent(SongEventKind::SysEx, AddPayload(song, data, length, kSysEx, 0, track_));
      }
    } else if (lead == kEndOfSysEx) {
      if (length != 0) {
        addPayloadEvent(SongEventKind::Escape, AddPayload(song, data, length, 0, 0, track_));
      }
    } else if (metaType == kMetaEndOfTrack) {
      // Whatever the chunk holds after it is not part of the track.
      p_ = p;
      outcome_.AnyEvent = true;
      outcome_.EndTime = time;
      done_ = true;
      return;
    } else if (metaType == kMetaSetTempo) {
      const std::uint32_t micros =
          length >= 3 ? (std::uint32_t{data[0]} << 16) | (std::uint32_t{data[1]} << 8) | data[2] : 0;
      if (micros == 0) {
        ++outcome_.Warnings;  // no tempo can be taken from it
      } else {
        out.Tempos.push_back(RawTempo{time, micros});
      }
    } else if (metaType >= kMetaText && metaType <= kMetaCuePoint) {
      addPayloadEvent(SongEventKind::Text, AddPayload(song, data, length, 0, metaType, track_));
    }
  } else {
    // 0xF1..0xF6, 0xF8..0xFE: messages for the wire, illegal in a file.
    ++p;
    for (int n = SystemDataBytes(lead); n > 0 && p < end && *p < kStatusBit; --n) {
      ++p;
    }
    ++outcome_.Warnings;
  }
  outcome_.AnyEvent = true;
  outcome_.EndTime = time;
  p_ = p;
  ReadDelta();
}

std::size_t TrackReader::CountEvents(std::span<const std::uint8_t> body) noexcept {
  const std::uint8_t* p = body.data();
  const std::uint8_t* const end = p + body.size();
  std::uint8_t running = 0;
  std::size_t count = 0;
  while (p != end) {
    // Channel messages, the bulk of a song, go through a loop without end
    // checks while the longest one (4-byte delta, status, two data bytes) fits.
    // A message's size is taken by a branch on its status byte, and kept for
    // the running status: the next event's place then does not wait for the
    // load of this one's status byte.
    std::ptrdiff_t runSize = running == 0 ? 0 : HasOneDataByte(running) ? 1 : 2;
    while (end - p >= 7) {
      // The skim outruns the memory's own read-ahead: ask for the bytes early.
      // Through an integer: the address may lie past the track, where pointer
      // arithmetic would be undefined; a prefetch never faults.
      __builtin_prefetch(reinterpret_cast<const void*>(  // NOLINT(performance-no-int-to-ptr)
          reinterpret_cast<std::uintptr_t>(p) + 1024));
      const std::uint8_t* q = p;
      if (q[0] < kVarLenMore) {
        q += 1;
      } else if (q[1] < kVarLenMore) {
        q += 2;
      } else if (q[2] < kVarLenMore) {
        q += 3;
      } else if (q[3] < kVarLenMore) {
        q += 4;
      } else {
        break;
      }
      const std::uint8_t lead = *q;
      if (lead < kStatusBit) {
        if (runSize == 0) {
          break;
        }
        p = q + runSize;
      } else if (lead < kProgramChange || (lead >= kPitchBend && lead < kSysEx)) {
        running = lead;
        runSize = 2;
        p = q + 3;
      } else if (lead < kPitchBend) {
        running = lead;  // program change, channel pressure
        runSize = 1;
        p = q + 2;
      } else {
        break;
      }
      ++count;
    }
    if (p == end) {
      break;
    }
    std::uint32_t value;
    if (*p < kVarLenMore) {
      ++p;  // the common one-byte delta time
    } else if (ReadVarLen(p, end, value) != VarLen::Ok) {
      break;
    }
    if (p == end) {
      break;
    }
    const std::uint8_t lead = *p;
    if (lead < kSysEx) {
      if ((lead & kStatusBit) != 0) {
        running = lead;
        ++p;
      } else if (running == 0) {
        break;
      }
      const std::ptrdiff_t size = HasOneDataByte(running) ? 1 : 2;
      if (end - p < size) {
        break;
      }
      p += size;
      ++count;
      continue;
    }
    ++p;
    if (lead == kSysEx || lead == kEndOfSysEx || lead == kMetaEvent) {
      std::uint8_t metaType = 0;
      if (lead == kMetaEvent) {
        if (p == end || *p == kMetaEndOfTrack) {
          break;
        }
        metaType = *p++;
      }
      if (ReadVarLen(p, end, value) != VarLen::Ok || value > static_cast<std::size_t>(end - p)) {
        break;
      }
      p += value;
      // The same events ReadUntil keeps: SysEx and escapes with bytes, texts.
      const bool kept = lead == kMetaEvent ? metaType >= kMetaText && metaType <= kMetaCuePoint : value != 0;
      count += kept ? 1 : 0;
      continue;
    }
    for (int n = SystemDataBytes(lead); n > 0 && p < end && *p < kStatusBit; --n) {
      ++p;
    }
  }
  return count;
}

}  // namespace tw
