// The window's periodic and list work, on the real window over the real music
// platform's manual clock: one tick of the position display while a song
// plays, and Delete of the first row of a full play list (32767 entries),
// which moves every entry after it down by one.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QListWidget>
#include <QTimer>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>

#include "app/window/FrmPlayer.h"
#include "engine/MdlDirectX7.h"
#include "platform/dialogs/MsgBox.h"
#include "platform/music/OfflineRender.h"
#include "platform/music/Platform.h"
#include "playlist/MdlCodice.h"

namespace {

constexpr const char* kSong = TW_TESTDATA_DIR "/jazz-soft-test-midi-files/midi/test-c-major-scale.mid";

// A loaded window playing nothing yet, on a synthesizer driven by hand.
// Answers every message box with OK at once, so that no box waits for a user.
struct QuietBoxes {
  QuietBoxes() : previous(tw::SetMsgBoxHandler([](const tw::MsgBoxRequest&) { return tw::kVbOk; })) {}
  ~QuietBoxes() { tw::SetMsgBoxHandler(std::move(previous)); }
  QuietBoxes(const QuietBoxes&) = delete;
  QuietBoxes& operator=(const QuietBoxes&) = delete;
  tw::MsgBoxHandler previous;
};

struct Player {
  Player() {
    host = tw::CreateOfflineSynth("");
    tw::MdlDirectX7::ResetForTests();
    tw::MdlDirectX7::SetDirectXFactory([h = host] { return tw::CreateDirectX7(h); });
    tw::MdlCodice::ResetForTests();
    window = std::make_unique<tw::FrmPlayer>();
    window->StartEngine();
  }
  ~Player() {
    window.reset();  // unlinks the engine as it goes
    tw::MdlDirectX7::ResetForTests();
    tw::MdlCodice::ResetForTests();
  }
  std::shared_ptr<tw::SynthHost> host;
  std::unique_ptr<tw::FrmPlayer> window;
  QuietBoxes boxes;
};

void BM_Timer1Tick(benchmark::State& state) {
  Player p;
  tw::MdlCodice::AddEntry(*p.window, kSong);
  p.window->LstFiles->setCurrentRow(0);
  p.window->CmdPlay_Click();
  p.window->Timer1->stop();  // the benchmark ticks by itself
  for (auto _ : state) {
    p.window->Timer1_Timer();
  }
}
BENCHMARK(BM_Timer1Tick);

void BM_DeleteFirstOfFullList(benchmark::State& state) {
  Player p;
  for (int i = 1; i <= 32767; ++i) {
    tw::MdlCodice::AddEntry(*p.window, "/songs/" + std::to_string(i) + ".mid");
  }
  constexpr std::int16_t kDelete = 46;
  for (auto _ : state) {
    p.window->LstFiles->setCurrentRow(0);
    p.window->LstFiles_KeyDown(kDelete, 0);
    state.PauseTiming();
    tw::MdlCodice::AddEntry(*p.window, "/songs/again.mid");  // full again
    state.ResumeTiming();
  }
}
BENCHMARK(BM_DeleteFirstOfFullList)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
