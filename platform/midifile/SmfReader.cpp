#include "platform/midifile/SmfReader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <queue>
#include <utility>
#include <vector>

#include <sys/mman.h>

#include "common/TempoMap.h"
#include "common/TextDecoder.h"
#include "platform/midifile/RmiReader.h"
#include "platform/midifile/SongOrder.h"
#include "platform/midifile/TrackReader.h"

namespace tw {

namespace {

constexpr std::size_t kChunkHeaderSize = 8;
constexpr std::size_t kHeaderDataSize = 6;  // format, tracks, division
constexpr double kMicrosPerMinute = 60'000'000.0;

std::uint32_t ReadBe32(const std::uint8_t* p) noexcept {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}
std::uint16_t ReadBe16(const std::uint8_t* p) noexcept {
  return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}

// The name is decoded as every name shown is: the text is UTF-8 whatever the
// name's bytes.
Error Refusal(const std::string& name, const std::string& reason) {
  return Error(kErrPlatform, DecodeFileName(name) + ": " + reason);
}

Error NotMusic(const std::string& name) {
  return Error(kErrPlatform, DecodeFileName(name) + " non è un file musicale");
}

std::string ByteAt(std::size_t offset) { return "byte " + std::to_string(offset); }

// Tempo events in music time, in the order they were read (track by track),
// to the song's tempo map, tidied as every map is: at one time the last one
// read wins; a point that repeats the tempo before it is no change.
std::vector<TempoPoint> BuildTempoMap(const std::vector<RawTempo>& tempos) {
  std::vector<TempoPoint> points;
  points.reserve(tempos.size());
  for (const RawTempo& t : tempos) {
    points.push_back(TempoPoint{t.Time, kMicrosPerMinute / t.MicrosPerQuarter});
  }
  return TempoMap(points).Points();
}

// The event list of a large song is written once, from start to end, into
// memory never touched before: on Linux each 4 KiB page costs a fault on
// first touch. Transparent huge pages make that one fault per 2 MiB. Only the
// huge pages lying wholly inside the list are advised; a hint, never needed.
void AdviseHugePages(const void* data, std::size_t bytes) noexcept {
#ifdef MADV_HUGEPAGE
  constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
  const auto start = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t begin = (start + kHugePage - 1) & ~(kHugePage - 1);
  const std::uintptr_t end = (start + bytes) & ~(kHugePage - 1);
  if (end > begin) {
    // The whole huge pages inside the list, by address.
    madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);  // NOLINT(performance-no-int-to-ptr)
  }
#else
  (void)data;
  (void)bytes;
#endif
}

// From this size on, the C library's allocator maps a block straight from
// the system (its threshold for that rises with use, up to 32 MiB on 64-bit).
constexpr std::size_t kFreshPagesBytes = std::size_t{32} << 20;

struct TrackChunk {
  std::span<const std::uint8_t> Body;
  std::size_t FileOffset;
  std::uint16_t Track;
};

constexpr std::size_t kLastTrackNumber = std::numeric_limits<std::uint16_t>::max();

// Up to this many tracks are read tick by tick; more take turns by a heap.
constexpr std::size_t kTickScanTracks = 48;

// Reads tracks that play together straight into playing order: at each time,
// every track in turn gives its events at that time, so equal times keep the
// file's order. The tracks of a song mostly share their ticks, so one walk
// over them moves many events; the cost per tick is bounded by the number of
// tracks, and past kTickScanTracks a heap keeps it to their logarithm.
void ReadSideBySide(std::vector<TrackReader>& readers, SongBuilder& out) {
  if (readers.size() <= kTickScanTracks) {
    std::vector<TrackReader*> active;
    std::int32_t tick = std::numeric_limits<std::int32_t>::max();
    for (TrackReader& r : readers) {
      if (!r.Done()) {
        active.push_back(&r);
        tick = std::min(tick, r.NextTime());
      }
    }
    while (!active.empty()) {
      std::int32_t nextTick = std::numeric_limits<std::int32_t>::max();
      bool finished = false;
      for (TrackReader* r : active) {
        if (r->NextTime() == tick) {
          r->ReadUntil(tick, out);
        }
        if (r->Done()) {
          finished = true;
        } else {
          nextTick = std::min(nextTick, r->NextTime());
        }
      }
      if (finished) {
        std::erase_if(active, [](const TrackReader* r) { return r->Done(); });
      }
      tick = nextTick;
    }
    return;
  }
  using Entry = std::pair<std::int32_t, std::size_t>;  // next time, track
  std::priority_queue<Entry, std::vector<Entry>, std::greater<>> queue;
  for (std::size_t i = 0; i < readers.size(); ++i) {
    if (!readers[i].Done()) {
      queue.emplace(readers[i].NextTime(), i);
    }
  }
  while (!queue.empty()) {
    const auto [time, i] = queue.top();
    queue.pop();
    readers[i].ReadUntil(time, out);
    if (!readers[i].Done()) {
      queue.emplace(readers[i].NextTime(), i);
    }
  }
}

SongOrError ReadSmf(std::span<const std::uint8_t> smf, const std::string& name) {
  const std::size_t size = smf.size();
  if (size < 4 || std::memcmp(smf.data(), "MThd", 4) != 0) {
    return NotMusic(name);
  }
  if (size < kChunkHeaderSize + kHeaderDataSize || ReadBe32(smf.data() + 4) < kHeaderDataSize) {
    return Refusal(name, "l'intestazione MIDI è incompleta (" + ByteAt(std::min<std::size_t>(size, 8)) + ")");
  }
  Song song;
  std::int32_t warnings = 0;
  const std::uint32_t headerLength = ReadBe32(smf.data() + 4);
  const std::uint16_t format = ReadBe16(smf.data() + 8);
  const std::uint16_t declaredTracks = ReadBe16(smf.data() + 10);
  const std::uint16_t division = ReadBe16(smf.data() + 12);
  TickScale scale;
  if (!ScaleOf(division, scale)) {
    return Refusal(name, "la divisione del tempo nell'intestazione è nulla (byte 12)");
  }
  if (format > 2) {
    ++warnings;  // an unknown format: its tracks play together, as in format 1
  }
  song.Format = format;
  song.Division = (division & 0x8000u) != 0 ? static_cast<std::int16_t>(division) : division;
  const bool sequential = format == 2;

  std::size_t pos = kChunkHeaderSize + headerLength;
  if (headerLength > size - kChunkHeaderSize) {
    ++warnings;  // a header longer than the file: its first six bytes are all we use
    pos = kChunkHeaderSize + kHeaderDataSize;
  }

  // The track chunks, each cut at the end of the file if it claims more.
  std::vector<TrackChunk> chunks;
  // A header that declares no tracks is not believed: the chunks are read.
  while ((declaredTracks == 0 || chunks.size() < declaredTracks) && size - pos >= kChunkHeaderSize) {
    const std::uint8_t* chunk = smf.data() + pos;
    const std::uint32_t chunkLength = ReadBe32(chunk + 4);
    const std::size_t bodyStart = pos + kChunkHeaderSize;
    const std::size_t left = size - bodyStart;
    if (std::memcmp(chunk, "MTrk", 4) != 0) {
      if (chunkLength > left) {
        break;  // not a chunk we know, and no end in sight: the rest is not ours
      }
      pos = bodyStart + chunkLength;  // unknown chunks are skipped
      continue;
    }
    std::size_t bodyLength = chunkLength;
    if (chunkLength > left) {
      ++warnings;  // the track is read up to the end of the file
      bodyLength = left;
    }
    const auto track = static_cast<std::uint16_t>(std::min(chunks.size(), kLastTrackNumber));
    chunks.push_back(TrackChunk{smf.subspan(bodyStart, bodyLength), bodyStart, track});
    pos = bodyStart + bodyLength;
  }
  if (chunks.empty()) {
    return Refusal(name, "il file non contiene tracce MIDI (" + ByteAt(pos) + ")");
  }
  if (declaredTracks != 0 && chunks.size() < declaredTracks) {
    ++warnings;  // fewer tracks than the header declares
  }
  if (declaredTracks == 0) {
    ++warnings;  // the header's count is wrong; the chunks found are read
  }
  if (format == 0 && chunks.size() > 1) {
    ++warnings;  // format 0 holds one track; the others still play along with it
  }

  // The event list is reserved once. A large song is given room for the most
  // events its tracks' bytes can hold (TrackReader::MostEvents), so that no
  // pass counts them first: a list that large always comes in pages fresh
  // from the system, of which only those the events fill are ever touched and
  // so resident (with huge pages, up to the end of the last one touched); the
  // rest stays address space without memory behind it, at most four bytes of
  // it per byte of track. A smaller list may reuse memory
  // already resident, so its events are counted and it is sized exactly.
  std::size_t most = 0;
  for (const TrackChunk& c : chunks) {
    most += TrackReader::MostEvents(c.Body);
  }
  const bool counted = most * sizeof(SongEvent) < kFreshPagesBytes;
  if (counted) {
    most = 0;
    for (const TrackChunk& c : chunks) {
      most += TrackReader::CountEvents(c.Body);
    }
  }
  song.Events.reserve(most);
  AdviseHugePages(song.Events.data(), song.Events.capacity() * sizeof(SongEvent));
  SongBuilder out(song);
  std::vector<TrackOutcome> outcomes;
  if (sequential) {
    // Format 2: each track starts where the one before it ends.
    std::int32_t start = 0;
    for (const TrackChunk& c : chunks) {
      TrackReader reader(c.Body, c.FileOffset, start, scale, c.Track);
      reader.ReadUntil(std::numeric_limits<std::int32_t>::max(), out);
      outcomes.push_back(reader.Outcome());
      start = reader.Outcome().EndTime;
    }
  } else {
    std::vector<TrackReader> readers;
    readers.reserve(chunks.size());
    for (const TrackChunk& c : chunks) {
      readers.emplace_back(c.Body, c.FileOffset, 0, scale, c.Track);
    }
    ReadSideBySide(readers, out);
    for (const TrackReader& r : readers) {
      outcomes.push_back(r.Outcome());
    }
  }

  std::int32_t length = 0;
  bool anyEvent = false;
  const TrackOutcome* firstDamage = nullptr;
  std::size_t firstDamageTrack = 0;
  for (std::size_t i = 0; i < outcomes.size(); ++i) {
    const TrackOutcome& o = outcomes[i];
    warnings += o.Warnings;
    if (o.AnyEvent) {
      anyEvent = true;
      length = std::max(length, o.EndTime);
    }
    if (o.Damage != nullptr && firstDamage == nullptr) {
      firstDamage = &o;
      firstDamageTrack = i + 1;
    }
  }
  if (!anyEvent) {
    if (firstDamage != nullptr) {
      return Refusal(name, "traccia " + std::to_string(firstDamageTrack) + ", " +
                               ByteAt(firstDamage->DamageOffset) + ": " + firstDamage->Damage);
    }
    return Refusal(name, "le tracce del file sono vuote");
  }

  out.Finish();
  if (counted) {
    song.Events.shrink_to_fit();  // only a damaged track leaves room unused
  }
  song.Payloads.shrink_to_fit();
  song.Bytes.shrink_to_fit();

  const bool smpte = (division & 0x8000u) != 0;
  if (!smpte) {
    song.TempoPoints = BuildTempoMap(out.Tempos);
  }
  song.Tracks = static_cast<std::int32_t>(chunks.size());
  song.Length = length;
  song.Warnings = warnings;
  return song;
}

}  // namespace

SongOrError ReadSong(std::span<const std::uint8_t> bytes, const std::string& displayName) {
  if (IsRmi(bytes)) {
    const auto data = FindRmiData(bytes);
    if (!data) {
      return Refusal(displayName, "il file RMI non contiene il blocco \"data\" con la musica");
    }
    return ReadSmf(*data, displayName);
  }
  return ReadSmf(bytes, displayName);
}

Song ReadSongOrThrow(std::span<const std::uint8_t> bytes, const std::string& displayName) {
  SongOrError result = ReadSong(bytes, displayName);
  if (Error* error = std::get_if<Error>(&result)) {
    throw *error;
  }
  return std::move(std::get<Song>(result));
}

}  // namespace tw
