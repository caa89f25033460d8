#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "common/Error.h"
#include "platform/music/AudioOutput.h"
#include "platform/music/MasterGain.h"
#include "platform/music/PeakLimiter.h"
#include "platform/music/PlayerBoard.h"
#include "platform/music/SoundFontLoader.h"

namespace tw {

class NotifyChannel;
struct SongBank;

// The built-in synthesizer, shared by every performance that plays on port 1,
// put together from its parts: the players' board (the players and the
// synthesizer in use, owned by the thread that renders), the SoundFont loader, the audio output (our
// own stream, the card's driver or the silent clock), and the master gain with the peak limiter. A
// manual output has no clock of its own: frames advance only through Render
// (offline rendering).
//
// Threads: see each part. The host itself is made and released on the GUI
// thread (or a tool's main thread); SetLevel, RequestOutput and the readers
// may be called on any thread; Render on the caller's (manual output: the
// caller is the rendering thread for the length of the call) or the audio
// thread (device output). The song's bank is stacked under a lock of the
// host's that only the GUI thread and the SoundFont loader take (stacking
// reads a file; the audio thread never waits for it).
class SynthHost final : private AudioSource {
 public:
  enum class Output {
    Device,  // our stream on the sound server, else the card, else the silent clock
    Manual,  // frames advance only through Render
  };
  struct Options {
    Output output = Output::Device;
    // Empty: the usual search (SoundFontCandidates).
    std::string soundFont;
    double sampleRate = 44100.0;
    // How long nothing must have played before the output closes.
    std::chrono::milliseconds quietBeforeClosing{1500};
    // The player's way: soundFont is this run's choice, tried first in the
    // whole search order (SoundFontSearchOrder), each SoundFont that fails
    // giving way to the next one.
    bool searchWithFallBack = false;
  };

  explicit SynthHost(const Options& options);
  ~SynthHost() override;
  SynthHost(const SynthHost&) = delete;
  SynthHost& operator=(const SynthHost&) = delete;

  // Blocks until the SoundFont is loaded and, for a device output, the audio
  // device has been tried once (Silent() then tells); throws the loading
  // error. Never called by the player's GUI.
  void WaitReady();
  // Throws the loading error if no SoundFont could be loaded; never waits.
  void ThrowIfFailed() { loader_->ThrowIfFailed(); }
  std::optional<Error> LoadError() { return loader_->LoadError(); }
  // A song starts: the output opens if it is closed. Never waits. When no
  // SoundFont can be used (now, or at the end of the load the song waits
  // for), a notice that stops the song is posted.
  void RequestOutput();

  // The SoundFont's news for the user (see SoundFontLoader).
  void SetNoticeChannel(std::shared_ptr<NotifyChannel> channel) {
    loader_->SetNoticeChannel(std::move(channel));
  }
  void ClearNoticeChannel(const NotifyChannel* channel) { loader_->ClearNoticeChannel(channel); }
  std::optional<SoundNotice> TakeNotice() { return loader_->TakeNotice(); }
  // Makes the file the synthesizer's SoundFont once it has loaded in the
  // background, and the user's remembered choice; songs play on meanwhile.
  void UseSoundFont(const std::string& path) { loader_->Use(path, true); }
  // The SoundFont in use ("" while none is).
  std::string SoundFontPath() { return loader_->SoundFontPath(); }

  // The bank a song brings goes over the SoundFont for that song (see
  // SongFontStack); nullptr for a song without one takes the last song's off.
  // GUI thread; never waits for the SoundFont. Returns "" or the message why
  // the song plays with the SoundFont alone. While the SoundFont still loads
  // the bank waits and goes on top right after it, before anything renders;
  // a refusal then is told as a notice with its own title (TakeNotice). A
  // SoundFont the user chooses later gets the song's bank on top as well,
  // before it sounds.
  std::string StackSongBank(const std::shared_ptr<const SongBank>& bank);

  double SampleRate() const noexcept { return sampleRate_; }
  // The next frame to be rendered.
  std::int64_t Frame() const noexcept override { return board_->Frame(); }
  // True when the audio device could not be opened (or was lost) and a
  // silent clock runs instead.
  bool Silent() const noexcept { return output_ && output_->Silent(); }
  // The stream, the card's driver or the silent clock runs.
  bool OutputOpen() { return output_ && output_->IsOpen(); }

  // The players of port 1: the performances post their commands here.
  const std::shared_ptr<PlayerBoard>& Board() const noexcept { return board_; }

  // The master level in hundredths of a decibel (0 is FluidSynth's default level).
  void SetLevel(std::int32_t hundredthsDb) noexcept { gain_.SetLevel(hundredthsDb); }

  // Renders frames of stereo audio into left and right (overwritten), moving
  // the players along. Manual output only; the device output renders itself.
  void Render(float* left, float* right, int frames);

 private:
  void Fill(float* left, float* right, int frames) noexcept override;
  bool Idle(int& voices) override { return board_->Idle(voices); }
  void Claim() noexcept override { board_->Claim(); }
  void Release() noexcept override { board_->Release(); }
  void OutputClosed() noexcept override;
  void BeginBuffered() noexcept override { board_->BeginBuffered(sampleRate_); }
  void SetLatency(std::int64_t frames, bool playing) noexcept override {
    board_->SetLatency(frames, playing, PlayerBoard::SteadySeconds());
  }
  void EndBuffered() noexcept override { board_->EndBuffered(); }
  void Install(std::unique_ptr<Synthesizer> synth);

  const double sampleRate_;
  const Output kind_;
  const std::shared_ptr<PlayerBoard> board_;
  MasterGain gain_;
  PeakLimiter limiter_;

  // The song's bank, over whichever synthesizer is installed: the bank asked
  // for last (stacked on each new synthesizer before it is installed), the
  // synthesizer it sits on (nullptr before the first is installed; owned by
  // the board). bankMutex_ keeps the GUI thread's stacking and the loader's
  // installing apart.
  std::mutex bankMutex_;
  std::shared_ptr<const SongBank> bank_;
  Synthesizer* installed_ = nullptr;
  // Made last and ended first: their threads call into the parts above.
  std::unique_ptr<AudioOutput> output_;
  std::unique_ptr<SoundFontLoader> loader_;
};

}  // namespace tw
