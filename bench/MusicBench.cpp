// The music platform's costs: building a new performance (the engine builds
// one at every stop), and rendering a busy song offline, with the peak level
// it reaches at the loudest master level the engine uses (+10 dB).

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "engine/MusicPlatform.h"
#include "platform/music/OfflineRender.h"
#include "platform/music/Platform.h"
#include "platform/music/SynthHost.h"
#include "tests/support/TestSmf.h"

namespace {

constexpr const char* kSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";

std::shared_ptr<tw::SynthHost> ReadyHost() {
  static const std::shared_ptr<tw::SynthHost> host = [] {
    auto h = tw::CreateOfflineSynth(kSoundFont);
    h->WaitReady();
    return h;
  }();
  return host;
}

// seconds of 16 channels of three-note chords and drums, every eighth note at 120 bpm.
std::string WriteBusySong(int seconds) {
  using tw::test::NoteOff;
  using tw::test::NoteOn;
  std::vector<tw::test::TestEvent> events;
  for (int ch = 0; ch < 16; ++ch) {
    if (ch != 9) {
      events.push_back(tw::test::Program(0, ch, ch * 8));
    }
  }
  // An eighth note is 384 ticks at 768 to the quarter; each chord sounds for 380 of them.
  const int steps = seconds * 4;
  for (int step = 0; step < steps; ++step) {
    const std::int32_t start = step * 384;
    for (const bool on : {true, false}) {
      for (int ch = 0; ch < 16; ++ch) {
        for (const int interval : {0, 4, 7}) {
          const int key = ch == 9 ? 36 + interval : 36 + (ch % 4) * 12 + (step % 5) + interval;
          events.push_back(on ? NoteOn(start, ch, key) : NoteOff(start + 380, ch, key));
        }
      }
    }
  }
  const std::vector<std::uint8_t> file = tw::test::MakeSmf(std::move(events), steps * 384);
  std::string path =
      (std::filesystem::temp_directory_path() / ("tw-bench-busy-" + std::to_string(::getpid()) + ".mid"))
          .string();
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  return path;
}

// Create, ready and release a performance, as the engine's stop does (without
// the notification channel, which needs the GUI thread's event loop).
void BM_NewPerformance(benchmark::State& state) {
  const auto root = tw::CreateDirectX7(ReadyHost());
  for (auto _ : state) {
    auto performance = root->DirectMusicPerformanceCreate();
    performance->Init(0);
    performance->GetPortCount();
    performance->SetPort(-1, 1);
    performance->AddNotificationType(tw::kNotifySegment);
    benchmark::DoNotOptimize(performance.get());
  }
}
BENCHMARK(BM_NewPerformance)->Unit(benchmark::kMicrosecond);

// A 60 s busy song rendered offline; the counter is seconds of audio per second.
void BM_RenderBusySong(benchmark::State& state) {
  const std::string path = WriteBusySong(60);
  double audioSeconds = 0.0;
  for (auto _ : state) {
    const tw::RenderedAudio audio = tw::RenderSongFile(tw::CreateOfflineSynth(kSoundFont), path);
    audioSeconds += static_cast<double>(audio.left.size()) / audio.sampleRate;
  }
  state.counters["audio_s_per_s"] = benchmark::Counter(audioSeconds, benchmark::Counter::kIsRate);
  std::filesystem::remove(path);
}
BENCHMARK(BM_RenderBusySong)->Unit(benchmark::kMillisecond)->Iterations(2);

// The peak of the busy song at +10 dB (counter "peak", full scale 1.0, after
// the limiter) and what it would be without the limiter ("unlimited": the
// peak at 0 dB raised by 10 dB).
float PeakAt(const std::string& path, std::int32_t level) {
  const auto host = tw::CreateOfflineSynth(kSoundFont);
  const auto root = tw::CreateDirectX7(host);
  auto performance = root->DirectMusicPerformanceCreate();
  performance->Init(0);
  performance->SetMasterVolume(level);
  auto segment = root->DirectMusicLoaderCreate()->LoadSegment(path);
  segment->SetStartPoint(0);
  host->WaitReady();
  performance->PlaySegment(segment, 0, 0);
  const tw::RenderedAudio audio = tw::RenderUntil(*host, static_cast<std::int64_t>(11 * host->SampleRate()),
                                                  [](const tw::RenderedAudio&) { return false; });
  return tw::PeakOf(audio);
}

void BM_PeakAtLoudestLevel(benchmark::State& state) {
  const std::string path = WriteBusySong(10);
  float peak = 0.0f;
  float unlimited = 0.0f;
  for (auto _ : state) {
    peak = PeakAt(path, 1000);
    unlimited = PeakAt(path, 0) * 3.16228f;
  }
  state.counters["peak"] = peak;
  state.counters["unlimited"] = unlimited;
  std::filesystem::remove(path);
}
BENCHMARK(BM_PeakAtLoudestLevel)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
