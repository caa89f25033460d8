#include "platform/music/SynthHost.h"

#include <fluidsynth.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

#include "common/MidiBytes.h"
#include "platform/music/FluidOut.h"
#include "platform/music/LibraryLog.h"
#include "platform/music/NotifyChannel.h"
#include "platform/music/Player.h"
#include "platform/music/SongFontStack.h"
#include "platform/music/SoundFontPath.h"

namespace tw {

namespace {

// FluidSynth renders in blocks of 64 frames and starts every event at a block
// boundary; the events of a block are sent just before it.
constexpr int kBlock = 64;
// The synthesizer's own gain (FluidSynth's default is 0.2). With it a busy
// General MIDI song (16 channels of chords and drums) at the loudest master
// level the engine uses (+10 dB) peaks near 0.8 of full scale.
constexpr double kSynthGain = 0.12;
// Above that, a peak limiter keeps the output below full scale: it takes the
// gain down at once when a sample would pass the ceiling and lets it back up
// over the release time, so an extreme song is compressed, never clipped.
constexpr float kCeiling = 0.944f;  // -0.5 dBFS
constexpr double kLimiterReleaseSeconds = 0.05;
constexpr int kPeriodFrames = 512;
constexpr int kPeriods = 8;
// The silent clock renders in steps of about this many frames.
constexpr int kSilentStep = 441;
constexpr int kSilentMaxChunk = 4096;
// While the output is open the worker looks this often whether it is still needed.
constexpr auto kIdleCheck = std::chrono::milliseconds(250);
// Voices still ringing hold the output open, but no longer than this: a
// voice that never ends must not keep the device open for ever.
constexpr auto kLongestTail = std::chrono::seconds(5);

void CollectDriver(void* data, const char*, const char* option) {
  static_cast<std::vector<std::string>*>(data)->push_back(option);
}

// The SoundFont's file: the one named, or the first of the usual places.
// Only the file is looked for here (no reading), so that a missing SoundFont
// is known at once, before any song starts.
std::string ResolveSoundFont(const std::string& chosen) {
  if (chosen.empty()) {
    return FindSoundFont();
  }
  struct stat st {};
  if (::stat(chosen.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    throw Error(kErrPlatform, "SoundFont non trovato: " + chosen + ".");
  }
  return chosen;
}

}  // namespace

SynthHost::SynthHost(const Options& options)
    : sampleRate_(options.sampleRate),
      output_(options.output),
      quietBeforeClosing_(options.quietBeforeClosing) {
  InstallLibraryLogs();
  try {
    soundFontPath_ = ResolveSoundFont(options.soundFont);
  } catch (const Error& e) {
    loadError_ = e;
    loaded_ = true;
    loadFailed_ = true;
    return;
  }
  worker_ = std::thread([this] { Run(); });
}

SynthHost::~SynthHost() {
  {
    std::lock_guard lock(outputMutex_);
    quit_ = true;
  }
  outputChanged_.notify_all();
  if (worker_.joinable()) {
    worker_.join();
  }
}

void SynthHost::Run() {
  Load();
  bool failed = false;
  {
    std::lock_guard lock(readyMutex_);
    failed = loadError_.has_value();
  }
  if (failed) {
    ReportLoadFailure();
  } else {
    // Before anything renders: a song that started while the SoundFont
    // loaded plays its first note with its own bank.
    StackPendingBank();
  }
  if (!failed && output_ == Output::Device) {
    // The device is tried once at load, so that a machine without one says so
    // at start-up; the output then closes again unless a song wants it.
    OpenOutput();
    std::lock_guard lock(outputMutex_);
    open_ = true;
  }
  {
    std::lock_guard lock(readyMutex_);
    loaded_ = true;
  }
  readyChanged_.notify_all();
  if (!failed && output_ == Output::Device) {
    ManageOutput();
  }
}

void SynthHost::Load() {
  try {
    settings_.reset(new_fluid_settings());
    if (!settings_) {
      throw Error(kErrPlatform, "Impossibile preparare il sintetizzatore: " + TakeLibraryError());
    }
    fluid_settings_setnum(settings_.get(), "synth.sample-rate", sampleRate_);
    fluid_settings_setnum(settings_.get(), "synth.gain", kSynthGain);
    fluid_settings_setint(settings_.get(), "synth.cpu-cores", 1);
    // A player needs no low latency but must not drop out on a busy machine:
    // about 90 ms of buffer. Event timing does not depend on it (events are
    // placed within each buffer at their own block).
    fluid_settings_setint(settings_.get(), "audio.period-size", kPeriodFrames);
    fluid_settings_setint(settings_.get(), "audio.periods", kPeriods);
    FluidSynthPtr synth(new_fluid_synth(settings_.get()));
    if (!synth) {
      throw Error(kErrPlatform, "Impossibile avviare il sintetizzatore: " + TakeLibraryError());
    }
    InstallMemoryFontLoader(synth.get(), settings_.get());
    if (fluid_synth_sfload(synth.get(), soundFontPath_.c_str(), 1) == FLUID_FAILED) {
      throw Error(kErrPlatform,
                  "Impossibile caricare il SoundFont " + soundFontPath_ + ": " + TakeLibraryError());
    }
    std::lock_guard lock(mutex_);
    synthOut_ = std::make_unique<FluidOut>(synth.get());
    synth_ = std::move(synth);
  } catch (const Error& e) {
    std::lock_guard lock(readyMutex_);
    loadError_ = e;
  } catch (const std::exception& e) {
    std::lock_guard lock(readyMutex_);
    loadError_ = Error(kErrPlatform, std::string("Impossibile avviare il sintetizzatore: ") + e.what());
  }
}

void SynthHost::ReportLoadFailure() {
  // A song that started while the SoundFont loaded waits for it in vain: the
  // user is told through the failure channel. Later starts get the error
  // from ThrowIfFailed, as their own.
  std::lock_guard lock(outputMutex_);
  loadFailed_ = true;
  if (demand_ && failureChannel_) {
    failureChannel_->Signal();
  }
  demand_ = false;
}

void SynthHost::WaitReady() {
  std::unique_lock lock(readyMutex_);
  readyChanged_.wait(lock, [this] { return loaded_; });
  if (loadError_) {
    throw *loadError_;
  }
}

void SynthHost::ThrowIfFailed() {
  std::lock_guard lock(readyMutex_);
  if (loadError_) {
    throw *loadError_;
  }
}

std::optional<Error> SynthHost::LoadError() {
  std::lock_guard lock(readyMutex_);
  return loadError_;
}

void SynthHost::RequestOutput() {
  {
    std::lock_guard lock(outputMutex_);
    if (loadFailed_) {
      if (failureChannel_) {
        failureChannel_->Signal();
      }
      return;
    }
    demand_ = true;
  }
  outputChanged_.notify_all();
}

void SynthHost::SetLoadFailureChannel(std::shared_ptr<NotifyChannel> channel) {
  std::lock_guard lock(outputMutex_);
  failureChannel_ = std::move(channel);
}

void SynthHost::ClearLoadFailureChannel(const NotifyChannel* channel) {
  std::lock_guard lock(outputMutex_);
  if (failureChannel_.get() == channel) {
    failureChannel_.reset();
  }
}

bool SynthHost::OutputOpen() {
  std::lock_guard lock(outputMutex_);
  return open_;
}

void SynthHost::ManageOutput() {
  std::unique_lock lock(outputMutex_);
  // Since when nothing has played; quiet is false while something plays.
  bool quiet = false;
  Clock::time_point idleSince;
  while (!quit_) {
    if (!open_) {
      // Closed: nothing runs until a song starts or the host ends.
      outputChanged_.wait(lock, [this] { return quit_ || demand_; });
      if (quit_) {
        break;
      }
      demand_ = false;
      lock.unlock();
      OpenOutput();
      lock.lock();
      open_ = true;
      quiet = false;
      continue;
    }
    const auto now = Clock::now();
    int voices = 0;
    if (demand_) {
      demand_ = false;
      quiet = false;
    } else if (!Idle(voices)) {
      quiet = false;
    } else if (!quiet) {
      quiet = true;
      idleSince = now;
    } else if (now - idleSince >= quietBeforeClosing_ && (voices == 0 || now - idleSince >= kLongestTail)) {
      lock.unlock();
      CloseOutput();
      lock.lock();
      open_ = false;
      continue;
    }
    if (silent_) {
      lock.unlock();
      const auto next = RunSilentClock();
      lock.lock();
      outputChanged_.wait_until(lock, std::min(next, now + kIdleCheck));
    } else {
      outputChanged_.wait_for(lock, kIdleCheck);
    }
  }
  const bool open = open_;
  lock.unlock();
  if (open) {
    CloseOutput();
  }
}

bool SynthHost::Idle(int& voices) {
  std::lock_guard lock(mutex_);
  if (silence_ != 0) {
    return false;
  }
  for (std::size_t i = 0; i < playerCount_; ++i) {
    if (players_[i]->Busy()) {
      return false;
    }
  }
  voices = synth_ ? fluid_synth_get_active_voice_count(synth_.get()) : 0;
  return true;
}

void SynthHost::OpenOutput() {
  std::vector<std::string> available;
  fluid_settings_foreach_option(settings_.get(), "audio.driver", &available, CollectDriver);
  // A sound server first, then the card itself, then whatever else was built
  // in; never the "file" driver, which would write a file in the current folder.
  std::vector<std::string> order;
  for (const char* preferred : {"pulseaudio", "alsa"}) {
    if (std::find(available.begin(), available.end(), preferred) != available.end()) {
      order.push_back(preferred);
    }
  }
  for (const std::string& d : available) {
    if (d != "file" && std::find(order.begin(), order.end(), d) == order.end()) {
      order.push_back(d);
    }
  }
  // Every opening tries the device again: a sound server started after the
  // player is used from the next song on.
  for (const std::string& d : order) {
    fluid_settings_setstr(settings_.get(), "audio.driver", d.c_str());
    driver_.reset(new_fluid_audio_driver2(settings_.get(), &SynthHost::AudioCallback, this));
    if (driver_) {
      TakeLibraryError();
      silent_ = false;
      return;
    }
  }
  std::string tried;
  for (const std::string& d : order) {
    tried += (tried.empty() ? "" : ", ") + d;
  }
  static std::atomic<bool> told{false};
  if (!told.exchange(true)) {
    std::fprintf(stderr, "tunewheel: no audio device (tried %s): songs play on a silent clock\n",
                 tried.c_str());
  }
  TakeLibraryError();
  silentLeft_.resize(kSilentMaxChunk);
  silentRight_.resize(kSilentMaxChunk);
  silentStart_ = Clock::now();
  silentFirstFrame_ = Frame();
  silent_ = true;
}

void SynthHost::CloseOutput() {
  // Deleting the driver ends its audio thread; after that nothing renders.
  driver_.reset();
  std::lock_guard lock(mutex_);
  // Whatever still rings (a voice past kLongestTail) must not come back with
  // the next song.
  if (synth_) {
    fluid_synth_all_sounds_off(synth_.get(), -1);
  }
  limiterGain_ = 1.0f;
}

SynthHost::Clock::time_point SynthHost::RunSilentClock() {
  // Frames follow steady_clock deadlines (start + frames / rate), never a sum
  // of sleeps, so the silent song ends when it would have ended aloud.
  const double elapsed = std::chrono::duration<double>(Clock::now() - silentStart_).count();
  const auto due = silentFirstFrame_ + static_cast<std::int64_t>(elapsed * sampleRate_);
  while (Frame() < due) {
    const int n = static_cast<int>(std::min<std::int64_t>(kSilentMaxChunk, due - Frame()));
    RenderLocked(silentLeft_.data(), silentRight_.data(), n);
  }
  const double nextSeconds = static_cast<double>(Frame() - silentFirstFrame_ + kSilentStep) / sampleRate_;
  return silentStart_ +
         std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(nextSeconds));
}

void SynthHost::Attach(Player* player) {
  std::lock_guard lock(mutex_);
  if (std::find(players_.begin(), players_.begin() + static_cast<std::ptrdiff_t>(playerCount_), player) !=
      players_.begin() + static_cast<std::ptrdiff_t>(playerCount_)) {
    return;
  }
  if (playerCount_ == kMaxPlayers) {
    throw Error(kErrPlatform, "Troppe esecuzioni aperte sul sintetizzatore.");
  }
  players_[playerCount_++] = player;
}

void SynthHost::Detach(Player* player, std::uint16_t silence) {
  std::lock_guard lock(mutex_);
  for (std::size_t i = 0; i < playerCount_; ++i) {
    if (players_[i] == player) {
      players_[i] = players_[--playerCount_];
      players_[playerCount_] = nullptr;
      break;
    }
  }
  silence_ |= silence;
}

std::string SynthHost::StackSongBank(const std::shared_ptr<const SongBank>& bank) {
  std::lock_guard lock(bankMutex_);
  if (!songFonts_) {
    pendingBank_ = bank;  // the SoundFont still loads (or failed, and nothing plays)
    return {};
  }
  return songFonts_->Stack(bank);
}

std::string SynthHost::TakeBankWarning() {
  std::lock_guard lock(bankMutex_);
  return std::exchange(bankWarning_, std::string());
}

void SynthHost::StackPendingBank() {
  std::string warning;
  {
    std::lock_guard lock(bankMutex_);
    songFonts_ = std::make_unique<SongFontStack>(synth_.get());
    if (pendingBank_) {
      warning = songFonts_->Stack(pendingBank_);
      pendingBank_.reset();
    }
    bankWarning_ = warning;
  }
  if (!warning.empty()) {
    std::lock_guard lock(outputMutex_);
    if (failureChannel_) {
      failureChannel_->Signal();
    }
  }
}

void SynthHost::SetLevel(std::int32_t hundredthsDb) noexcept {
  targetGain_ = static_cast<float>(std::pow(10.0, hundredthsDb / 2000.0));
}

void SynthHost::Render(float* left, float* right, int frames) {
  WaitReady();
  RenderLocked(left, right, frames);
}

void SynthHost::RenderLocked(float* left, float* right, int frames) {
  std::fill(left, left + frames, 0.0f);
  std::fill(right, right + frames, 0.0f);
  {
    std::lock_guard lock(mutex_);
    std::int64_t pos = frame_.load(std::memory_order_relaxed);
    if (synth_) {
      int done = 0;
      while (done < frames) {
        const int into = static_cast<int>(pos % kBlock);
        if (into == 0) {
          if (silence_ != 0) {
            synthOut_->Silence(silence_);
            silence_ = 0;
          }
          // An event goes to the block boundary nearest its exact frame.
          const double limit = static_cast<double>(pos) + kBlock / 2.0;
          for (std::size_t i = 0; i < playerCount_; ++i) {
            // A song that waited for the output (or the SoundFont) starts here.
            players_[i]->AnchorAt(pos);
            players_[i]->Dispatch(limit, *synthOut_);
          }
        }
        const int chunk = std::min(frames - done, kBlock - into);
        // Writes dry sound and effects, as the synthesizer's own file renderer does.
        fluid_synth_write_float(synth_.get(), chunk, left + done, 0, 1, right + done, 0, 1);
        done += chunk;
        pos += chunk;
      }
    } else {
      pos += frames;
    }
    frame_.store(pos, std::memory_order_release);
  }
  // The master level, ramped over the buffer when it changed.
  const float target = targetGain_.load(std::memory_order_relaxed);
  if (target != gain_) {
    const float step = (target - gain_) / static_cast<float>(std::max(frames, 1));
    for (int i = 0; i < frames; ++i) {
      const float g = gain_ + step * static_cast<float>(i + 1);
      left[i] *= g;
      right[i] *= g;
    }
    gain_ = target;
  } else if (gain_ != 1.0f) {
    for (int i = 0; i < frames; ++i) {
      left[i] *= gain_;
      right[i] *= gain_;
    }
  }
  Limit(left, right, frames);
}

void SynthHost::Limit(float* left, float* right, int frames) noexcept {
  const float release = static_cast<float>(1.0 - std::exp(-1.0 / (kLimiterReleaseSeconds * sampleRate_)));
  for (int i = 0; i < frames; ++i) {
    const float peak = std::max(std::fabs(left[i]), std::fabs(right[i]));
    if (peak * limiterGain_ > kCeiling) {
      limiterGain_ = kCeiling / peak;
    }
    left[i] *= limiterGain_;
    right[i] *= limiterGain_;
    limiterGain_ += (1.0f - limiterGain_) * release;
  }
}

int SynthHost::AudioCallback(void* data, int len, int, float*[], int nout, float* out[]) {
  if (nout < 2) {
    return FLUID_FAILED;
  }
  static_cast<SynthHost*>(data)->RenderLocked(out[0], out[1], len);
  return FLUID_OK;
}

}  // namespace tw
