#include "platform/music/SmfReader.h"

#include <algorithm>
#include <cstring>
#include <numeric>

#include "platform/music/RmiReader.h"
#include "platform/music/SongOrder.h"
#include "platform/music/TrackParser.h"

namespace tw {

namespace {

constexpr std::size_t kChunkHeaderSize = 8;
constexpr std::size_t kHeaderDataSize = 6;  // format, tracks, division
constexpr std::uint64_t kMusicTicksPerSecondAt120 = 2 * kTicksPerQuarter;
constexpr double kMicrosPerMinute = 60'000'000.0;

std::uint32_t ReadBe32(const std::uint8_t* p) noexcept {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}
std::uint16_t ReadBe16(const std::uint8_t* p) noexcept {
  return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}

Error Refusal(const std::string& name, const std::string& reason) { return Error(kErrPlatform, name + ": " + reason); }

Error NotMusic(const std::string& name) { return Error(kErrPlatform, name + " non è un file musicale"); }

std::string ByteAt(std::size_t offset) { return "byte " + std::to_string(offset); }

// Division to music time. Ticks per quarter note scale directly. SMPTE
// division counts real time (frames per second times ticks per frame); it is
// converted at 120 beats per minute so that music time stays in ticks, and
// the file's tempo events do not change the timing of such a file.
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
  scale = TickScale{num / g, den / g};
  return true;
}

// Tempo events in music time, in the order they were read (track by track),
// to the song's tempo map: at one time the last one read wins; a point that
// repeats the tempo before it is no change and is left out.
std::vector<TempoPoint> BuildTempoMap(std::vector<RawTempo>& tempos) {
  std::stable_sort(tempos.begin(), tempos.end(),
                   [](const RawTempo& a, const RawTempo& b) { return a.Time < b.Time; });
  std::vector<TempoPoint> map{TempoPoint{0, 120.0}};
  for (const RawTempo& t : tempos) {
    const double bpm = kMicrosPerMinute / t.MicrosPerQuarter;
    if (t.Time == map.back().Time) {
      map.back().Bpm = bpm;
    } else {
      map.push_back(TempoPoint{t.Time, bpm});
    }
  }
  std::vector<TempoPoint> changes;
  changes.reserve(map.size());
  for (const TempoPoint& p : map) {
    if (changes.empty() || p.Bpm != changes.back().Bpm) {
      changes.push_back(p);
    }
  }
  return changes;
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

  // The events of all tracks are read into one list, track after track; a
  // rough guess of their number saves most of the regrowing.
  song.Events.reserve(size / 4);
  std::vector<RawTempo> tempos;
  TrackParser parser(song, tempos, scale);
  std::vector<std::size_t> bounds;
  bool anyTrack = false;
  bool anyEvent = false;
  const char* firstDamage = nullptr;
  std::size_t firstDamageOffset = 0;
  std::int32_t firstDamageTrack = 0;
  std::int32_t length = 0;
  std::int32_t tracksRead = 0;

  // A header that declares no tracks is not believed: the chunks are read.
  while ((declaredTracks == 0 || tracksRead < declaredTracks) && size - pos >= kChunkHeaderSize) {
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
    anyTrack = true;
    ++tracksRead;
    std::size_t bodyLength = chunkLength;
    if (chunkLength > left) {
      ++warnings;  // the track is read up to the end of the file
      bodyLength = left;
    }
    bounds.push_back(song.Events.size());
    const TrackOutcome track =
        parser.Parse(smf.subspan(bodyStart, bodyLength), bodyStart, sequential ? length : 0);
    warnings += track.Warnings;
    if (track.Damage != nullptr && firstDamage == nullptr) {
      firstDamage = track.Damage;
      firstDamageOffset = track.DamageOffset;
      firstDamageTrack = tracksRead;
    }
    if (track.AnyEvent) {
      anyEvent = true;
      length = std::max(length, track.EndTime);
    }
    pos = bodyStart + bodyLength;
  }
  if (declaredTracks != 0 && tracksRead < declaredTracks) {
    ++warnings;  // fewer tracks than the header declares
  }
  if (declaredTracks == 0 && anyTrack) {
    ++warnings;
  }
  if (format == 0 && tracksRead > 1) {
    ++warnings;  // format 0 holds one track; the others still play along with it
  }

  if (!anyEvent) {
    if (firstDamage != nullptr) {
      return Refusal(name, "traccia " + std::to_string(firstDamageTrack) + ", " + ByteAt(firstDamageOffset) + ": " +
                               firstDamage);
    }
    if (!anyTrack) {
      return Refusal(name, "il file non contiene tracce MIDI (" + ByteAt(pos) + ")");
    }
    return Refusal(name, "le tracce del file sono vuote");
  }
  bounds.push_back(song.Events.size());

  // Format 2 tracks follow one another and are already in order.
  if (!sequential) {
    MergeRuns(song.Events, bounds);
  }
  OrderNoteOffs(song.Events);
  song.Events.shrink_to_fit();
  song.Payloads.shrink_to_fit();
  song.Bytes.shrink_to_fit();

  const bool smpte = (division & 0x8000u) != 0;
  if (!smpte) {
    song.TempoPoints = BuildTempoMap(tempos);
  }
  song.Tracks = tracksRead;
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
