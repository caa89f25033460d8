/*
 * Measures reading and writing the largest play list through MdlCodice. One benchmark parses an
 * extended-M3U text of 32767 entries into a row-counting window on each pass. The other loads that
 * list once and then times only building the play-list file text from it.
 */
#include <benchmark/benchmark.h>

#include <string>

#include "playlist/MdlCodice.h"
#include "playlist/PlaylistFile.h"
#include "tests/playlist/Fakes.h"

namespace {

// Counts the rows without keeping their names, so that reading measures the
// reader rather than the test window's copies.
class RowCounter : public tw::test::InertWindow {
 public:
  // Only the row count is kept, so the window's cost stays a counter update per row.
  void AddListRow(const std::string&) override { ++rows; }
  void ClearListRows() override { rows = 0; }
  int ListRowCount() override { return rows; }
  void RemoveListRow(int) override { --rows; }
  int rows = 0;
};

// The largest play list: 32767 extended-M3U entries, each behind an #EXTINF line.
std::string LargestList() {
  std::string bytes = "#EXTM3U\r\n";
  for (int i = 0; i < 32767; ++i) {
    bytes += "#EXTINF:187,Artist " + std::to_string(i) + " - Title\r\n";
    bytes += "/home/user/Music/Some Collection/Disc 1/" + std::to_string(i) + " - A Song.mid\r\n";
  }
  return bytes;
}

void ReadLargestList(benchmark::State& state) {
  const std::string bytes = LargestList();
  RowCounter window;
  for (auto _ : state) {
    // Reset on each pass so every read starts from an empty list rather than on top of the
    // previous pass's entries.
    tw::MdlCodice::ResetForTests();
    window.rows = 0;
    tw::MdlCodice::AddPlaylistLines(window, bytes);
    // Keeps the entry count observed, so the read cannot be optimised away.
    benchmark::DoNotOptimize(tw::MdlCodice::EntryCount);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(ReadLargestList)->Unit(benchmark::kMillisecond);

void WriteLargestList(benchmark::State& state) {
  RowCounter window;
  tw::MdlCodice::ResetForTests();
  // Loaded once, outside the timed loop, so only PlaylistFileText is measured.
  tw::MdlCodice::AddPlaylistLines(window, LargestList());
  for (auto _ : state) {
    benchmark::DoNotOptimize(tw::MdlCodice::PlaylistFileText());
  }
}
BENCHMARK(WriteLargestList)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
