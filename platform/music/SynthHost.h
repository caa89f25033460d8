#pragma once

#include <array>
#include <atomic>
#include <chrono>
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

class NotifyChannel;
class Player;
class SongFontStack;
struct SongBank;

// The built-in synthesizer: one FluidSynth synthesizer with its SoundFont,
// shared by every performance that plays on port 1, and the clock that drives
// them: the audio driver's sample clock, a silent real-time clock when no
// audio driver opens, or a manual clock (Render) for offline rendering.
//
// The audio output is open only while it is needed: a start asks for it
// (RequestOutput), and once nothing has played for a while (the release
// tail has rung out) it closes, so that a stopped player costs nothing. While
// it is closed the sample clock stands still.
//
// Threads: the host's own worker thread finds nothing on the GUI thread to
// wait for: it builds the synthesizer, loads the SoundFont, and opens and
// closes the audio driver (a slow or hung sound server holds only that
// thread); it also runs the silent clock. The constructor only looks for the
// SoundFont's file. Everything else is called on the GUI thread, except the
// rendering, which runs on the audio thread (or the worker's silent clock, or
// the caller of Render). Players are guarded by Mutex(), which the rendering
// takes for one block of audio and the GUI only for short updates.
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
    // How long nothing must have played before the output closes.
    std::chrono::milliseconds quietBeforeClosing{1500};
  };

  explicit SynthHost(const Options& options);
  ~SynthHost();
  SynthHost(const SynthHost&) = delete;
  SynthHost& operator=(const SynthHost&) = delete;

  // Blocks until the SoundFont is loaded and, for a device output, the audio
  // device has been tried once (Silent() then tells); throws the loading
  // error. Never called by the player's GUI.
  void WaitReady();
  // Throws the loading error if the SoundFont is known to have failed; never waits.
  void ThrowIfFailed();
  // A song starts: the output opens if it is closed. Never waits. When the
  // SoundFont has failed (or fails later, while the song waits for it), the
  // load-failure channel is signalled once for this start.
  void RequestOutput();
  // The channel signalled when a started song can never sound because the
  // SoundFont failed to load; nullptr for none. GUI thread.
  void SetLoadFailureChannel(std::shared_ptr<NotifyChannel> channel);
  // Forgets that channel if it is the one set (its root is going away).
  void ClearLoadFailureChannel(const NotifyChannel* channel);
  // The loading error, once the load has failed.
  std::optional<Error> LoadError();

  double SampleRate() const noexcept { return sampleRate_; }
  // The next frame to be rendered.
  std::int64_t Frame() const noexcept { return frame_.load(std::memory_order_acquire); }
  // The SoundFont in use.
  const std::string& SoundFontPath() const noexcept { return soundFontPath_; }
  // True when the audio device could not be opened the last time the output
  // opened, and a silent clock runs instead.
  bool Silent() const noexcept { return silent_.load(); }
  // The audio driver or the silent clock runs.
  bool OutputOpen();

  std::mutex& Mutex() noexcept { return mutex_; }
  // The player's events go to the synthesizer from now on. Both take Mutex().
  void Attach(Player* player);
  // The player's events no longer go to the synthesizer; the channels given
  // are silenced at the next block.
  void Detach(Player* player, std::uint16_t silence);
  // With Mutex() held.
  void AddSilenceLocked(std::uint16_t channels) noexcept { silence_ |= channels; }

  // The bank a song brings goes over the SoundFont for that song (see
  // SongFontStack); nullptr for a song without one takes the last song's off.
  // GUI thread; never waits for the SoundFont. Returns "" or the message why
  // the song plays with the SoundFont alone. While the SoundFont still loads
  // the bank waits and goes on top right after it, before anything renders;
  // a message then comes through the load-failure channel (TakeBankWarning).
  std::string StackSongBank(const std::shared_ptr<const SongBank>& bank);
  // The message about a bank stacked after the SoundFont loaded, once; "" for none.
  std::string TakeBankWarning();

  // The master level in hundredths of a decibel (0 is the platform's default).
  void SetLevel(std::int32_t hundredthsDb) noexcept;

  // Renders frames of stereo audio into left and right (overwritten), moving
  // the players along. Manual output only; the device output calls it itself.
  void Render(float* left, float* right, int frames);

 private:
  using Clock = std::chrono::steady_clock;

  void Run();
  void Load();
  void ReportLoadFailure();
  void StackPendingBank();
  void ManageOutput();
  void OpenOutput();
  void CloseOutput();
  Clock::time_point RunSilentClock();
  bool Idle(int& voices);
  void RenderLocked(float* left, float* right, int frames);
  void Limit(float* left, float* right, int frames) noexcept;
  static int AudioCallback(void* data, int len, int nfx, float* fx[], int nout, float* out[]);

  const double sampleRate_;
  const Output output_;
  const std::chrono::milliseconds quietBeforeClosing_;
  std::string soundFontPath_;

  // Declared in the order settings, synthesizer, driver: destroyed in reverse.
  FluidSettingsPtr settings_;
  FluidSynthPtr synth_;
  FluidDriverPtr driver_;  // the worker's alone
  std::unique_ptr<MidiOut> synthOut_;

  // The song banks: the stack (made once the SoundFont has loaded), the bank
  // asked for before that, and the message its stacking left.
  std::mutex bankMutex_;
  std::unique_ptr<SongFontStack> songFonts_;
  std::shared_ptr<const SongBank> pendingBank_;
  std::string bankWarning_;

  std::mutex readyMutex_;
  std::condition_variable readyChanged_;
  bool loaded_ = false;
  std::optional<Error> loadError_;

  // The output's state, guarded by outputMutex_; the worker waits on
  // outputChanged_ for a start (demand_) or the end (quit_).
  std::mutex outputMutex_;
  std::condition_variable outputChanged_;
  bool quit_ = false;
  bool demand_ = false;
  bool open_ = false;
  bool loadFailed_ = false;
  std::shared_ptr<NotifyChannel> failureChannel_;
  std::atomic<bool> silent_{false};
  Clock::time_point silentStart_;
  std::int64_t silentFirstFrame_ = 0;
  std::vector<float> silentLeft_, silentRight_;

  std::mutex mutex_;
  static constexpr std::size_t kMaxPlayers = 32;
  std::array<Player*, kMaxPlayers> players_{};
  std::size_t playerCount_ = 0;
  std::uint16_t silence_ = 0;
  std::atomic<std::int64_t> frame_{0};
  std::atomic<float> targetGain_{1.0f};
  float gain_ = 1.0f;
  float limiterGain_ = 1.0f;

  std::thread worker_;  // last: it starts once everything it uses exists
};

}  // namespace tw
