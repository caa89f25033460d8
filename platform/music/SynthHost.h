#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common/Error.h"
#include "platform/music/FluidHandles.h"
#include "platform/music/MidiOut.h"

namespace tw {

class Player;

// The built-in synthesizer: one FluidSynth synthesizer with its SoundFont,
// shared by every performance that plays on port 1, and the clock that drives
// them: the audio driver's sample clock, a silent real-time clock when no
// audio driver opens, or a manual clock (Render) for offline rendering.
//
// Threads: the constructor starts a loader thread that builds the
// synthesizer, loads the SoundFont and opens the audio driver; the window
// never waits for it. Everything else is called on the GUI thread, except
// the rendering, which runs on the audio thread (or the silent clock's, or the
// caller of Render). Players are guarded by Mutex(), which the rendering takes
// for one block of audio and the GUI only for short updates.
class SynthHost {
 public:
  enum class Output {
    Device,  // FluidSynth's audio driver, or the silent clock when none opens
    Manual,  // frames advance only through Render
  };
  struct Options {
    Output output = Output::Device;
    std::string soundFont;  // empty: the usual search
    double sampleRate = 44100.0;
  };

  explicit SynthHost(Options options);
  ~SynthHost();
  SynthHost(const SynthHost&) = delete;
  SynthHost& operator=(const SynthHost&) = delete;

  // Blocks until the SoundFont is loaded; throws the loading error.
  void WaitReady();
  double SampleRate() const noexcept { return sampleRate_; }
  // The next frame to be rendered.
  std::int64_t Frame() const noexcept { return frame_.load(std::memory_order_acquire); }
  // The SoundFont in use (after WaitReady).
  const std::string& SoundFontPath() const noexcept { return soundFontPath_; }
  // True when the audio device could not be opened and a silent clock runs.
  bool Silent() const noexcept { return silent_.load(); }

  std::mutex& Mutex() noexcept { return mutex_; }
  // The player's events go to the synthesizer from now on. Both take Mutex().
  void Attach(Player* player);
  // The player's events no longer go to the synthesizer; the channels given
  // are silenced at the next block.
  void Detach(Player* player, std::uint16_t silence);
  // With Mutex() held.
  void AddSilenceLocked(std::uint16_t channels) noexcept { silence_ |= channels; }

  // The master level in hundredths of a decibel (0 is the platform's default).
  void SetLevel(std::int32_t hundredthsDb) noexcept;

  // Renders frames of stereo audio into left and right (overwritten), moving
  // the players along. Manual output only; the device output calls it itself.
  void Render(float* left, float* right, int frames);

 private:
  void Load(Options options);
  void OpenAudio();
  void RunSilentClock();
  void RenderLocked(float* left, float* right, int frames);
  void Limit(float* left, float* right, int frames) noexcept;
  static int AudioCallback(void* data, int len, int nfx, float* fx[], int nout, float* out[]);

  const double sampleRate_;
  const Output output_;

  // Declared in the order settings, synthesizer, driver: destroyed in reverse.
  FluidSettingsPtr settings_;
  FluidSynthPtr synth_;
  FluidDriverPtr driver_;
  std::unique_ptr<MidiOut> synthOut_;

  std::mutex readyMutex_;
  std::condition_variable readyChanged_;
  bool loaded_ = false;
  std::optional<Error> loadError_;
  std::string soundFontPath_;
  std::thread loader_;

  std::atomic<bool> silent_{false};
  std::atomic<bool> quit_{false};
  std::thread silentClock_;

  std::mutex mutex_;
  static constexpr std::size_t kMaxPlayers = 32;
  std::array<Player*, kMaxPlayers> players_{};
  std::size_t playerCount_ = 0;
  std::uint16_t silence_ = 0;
  std::atomic<std::int64_t> frame_{0};
  std::atomic<float> targetGain_{1.0f};
  float gain_ = 1.0f;
  float limiterGain_ = 1.0f;
};

}  // namespace tw
