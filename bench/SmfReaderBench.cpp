// Loading a large standard MIDI file: throughput in MB/s (tempo map and the
// conversion to 768 ticks a quarter included) and the bytes the song keeps
// resident for each event.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

#include "platform/midifile/SmfReader.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr int kTracks = 16;
constexpr int kNotesPerTrack = 131072;  // two events each: 16 tracks make 4.2 M events in 16 MB
constexpr std::uint16_t kDivision = 480;

void PutBe32(Bytes& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) {
    out.push_back(static_cast<std::uint8_t>(v >> shift));
  }
}

void PutChunk(Bytes& out, const char* id, const Bytes& body) {
  out.insert(out.end(), id, id + 4);
  PutBe32(out, static_cast<std::uint32_t>(body.size()));
  out.insert(out.end(), body.begin(), body.end());
}

// A format 1 file: a tempo track with a change every 64 quarter notes, then
// one track per channel playing eighth notes in step with the others. Each
// note is four bytes on and four bytes off (the off by running status, its
// delta two bytes long).
Bytes MakeFile() {
  Bytes file;
  PutChunk(file, "MThd", {0, 1, 0, static_cast<std::uint8_t>(kTracks + 1), kDivision >> 8, kDivision & 0xFF});
  Bytes tempo;
  const int quarters = kNotesPerTrack / 2;
  for (int q = 0; q < quarters; q += 64) {
    const std::uint32_t micros = 400000 + static_cast<std::uint32_t>((q / 64) % 8) * 25000;
    const std::uint32_t delta = q == 0 ? 0 : 64 * kDivision;
    tempo.push_back(static_cast<std::uint8_t>(0x80 | (delta >> 14)));
    tempo.push_back(static_cast<std::uint8_t>(0x80 | ((delta >> 7) & 0x7F)));
    tempo.push_back(static_cast<std::uint8_t>(delta & 0x7F));
    tempo.insert(tempo.end(), {0xFF, 0x51, 0x03, static_cast<std::uint8_t>(micros >> 16),
                               static_cast<std::uint8_t>(micros >> 8), static_cast<std::uint8_t>(micros)});
  }
  tempo.insert(tempo.end(), {0x00, 0xFF, 0x2F, 0x00});
  PutChunk(file, "MTrk", tempo);
  for (int t = 0; t < kTracks; ++t) {
    Bytes track;
    track.reserve(kNotesPerTrack * 8 + 4);
    const auto status = static_cast<std::uint8_t>(0x90 | t);
    for (int n = 0; n < kNotesPerTrack; ++n) {
      const auto key = static_cast<std::uint8_t>(36 + (n / 2 + t) % 48);
      const auto velocity = static_cast<std::uint8_t>(64 + n % 63);
      track.insert(track.end(), {0x00, status, key, velocity});
      track.insert(track.end(), {0x81, 0x70, key, 0x00});  // 240 ticks later, velocity 0
    }
    track.insert(track.end(), {0x00, 0xFF, 0x2F, 0x00});
    PutChunk(file, "MTrk", track);
  }
  return file;
}

const Bytes& File() {
  static const Bytes file = MakeFile();
  return file;
}

// The bytes of an array that are in memory. The event list is reserved for
// the most events the file could hold; the room it does not fill is never
// touched and so never resident, and only what is resident is counted.
template <typename T>
std::size_t ResidentBytes(const T* data, std::size_t count) {
  const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  const auto start = reinterpret_cast<std::uintptr_t>(data) & ~(page - 1);
  const auto end = reinterpret_cast<std::uintptr_t>(data + count);
  std::vector<unsigned char> inMemory((end - start + page - 1) / page);
  // mincore asks about whole pages: the first one's address is no object's,
  // so it can only be made from the number.
  void* const firstPage = reinterpret_cast<void*>(start);  // NOLINT(performance-no-int-to-ptr)
  if (count == 0 || mincore(firstPage, end - start, inMemory.data()) != 0) {
    return count * sizeof(T);  // not known: all of it, as if touched
  }
  std::size_t pages = 0;
  for (const unsigned char flags : inMemory) {
    pages += flags & 1u;
  }
  return std::min(pages * page, count * sizeof(T));
}

void BM_ReadSong(benchmark::State& state) {
  const Bytes& file = File();
  std::size_t events = 0;
  double resident = 0;
  for (auto _ : state) {
    tw::SongOrError result = tw::ReadSong(file, "bench.mid");
    const tw::Song& song = std::get<tw::Song>(result);
    events = song.Events.size();
    resident =
        static_cast<double>(sizeof(tw::Song) + ResidentBytes(song.Events.data(), song.Events.capacity()) +
                            song.Payloads.capacity() * sizeof(tw::SongPayload) + song.Bytes.capacity() +
                            song.TempoPoints.capacity() * sizeof(tw::TempoPoint));
    benchmark::DoNotOptimize(song.Events.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.size()));
  state.counters["file_MB"] = static_cast<double>(file.size()) / 1e6;
  state.counters["events"] = static_cast<double>(events);
  state.counters["resident_bytes_per_event"] = resident / static_cast<double>(events);
}
BENCHMARK(BM_ReadSong)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
