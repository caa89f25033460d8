#include "platform/music/SynthHost.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "common/MidiBytes.h"
#include "platform/music/LibraryLog.h"
#include "platform/music/Player.h"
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

class FluidOut final : public MidiOut {
 public:
  explicit FluidOut(fluid_synth_t* synth) : synth_(synth) {}

  void Send(std::span<const std::uint8_t> m) override {
    if (m.empty()) {
      return;
    }
    const std::uint8_t status = m[0];
    if (status == kSysEx) {
      // FluidSynth takes the bytes between kSysEx and kEndOfSysEx.
      std::size_t len = m.size() - 1;
      if (len > 0 && m[m.size() - 1] == kEndOfSysEx) {
        --len;
      }
      if (len > 0) {
        fluid_synth_sysex(synth_, reinterpret_cast<const char*>(m.data() + 1), static_cast<int>(len), nullptr,
                          nullptr, nullptr, 0);
      }
      return;
    }
    if (!IsChannelStatus(status) || m.size() < 2) {
      return;
    }
    const int ch = ChannelOf(status);
    const int d1 = m[1] & kDataMask;
    const int d2 = m.size() > 2 ? (m[2] & kDataMask) : 0;
    switch (KindOf(status)) {
      case kNoteOff:
        fluid_synth_noteoff(synth_, ch, d1);
        break;
      case kNoteOn:
        if (d2 == 0) {
          fluid_synth_noteoff(synth_, ch, d1);
        } else {
          fluid_synth_noteon(synth_, ch, d1, d2);
        }
        break;
      case kKeyPressure:
        fluid_synth_key_pressure(synth_, ch, d1, d2);
        break;
      case kControlChange:
        fluid_synth_cc(synth_, ch, d1, d2);
        break;
      case kProgramChange:
        fluid_synth_program_change(synth_, ch, d1);
        break;
      case kChannelPressure:
        fluid_synth_channel_pressure(synth_, ch, d1);
        break;
      case kPitchBend:
        fluid_synth_pitch_bend(synth_, ch, d1 | (d2 << 7));
        break;
      default:
        break;
    }
  }

  void Silence(std::uint16_t channels) override {
    for (int ch = 0; ch < kChannelCount; ++ch) {
      if (channels & (1u << ch)) {
        fluid_synth_cc(synth_, ch, kCcSustain, 0);
        fluid_synth_cc(synth_, ch, kCcSostenuto, 0);
        fluid_synth_all_notes_off(synth_, ch);
      }
    }
  }

 private:
  fluid_synth_t* synth_;
};

void CollectDriver(void* data, const char*, const char* option) {
  static_cast<std::vector<std::string>*>(data)->push_back(option);
}

}  // namespace

SynthHost::SynthHost(Options options) : sampleRate_(options.sampleRate), output_(options.output) {
  InstallLibraryLogs();
  loader_ = std::thread([this, options] { Load(options); });
}

SynthHost::~SynthHost() {
  if (loader_.joinable()) {
    loader_.join();
  }
  quit_ = true;
  if (silentClock_.joinable()) {
    silentClock_.join();
  }
  driver_.reset();
}

void SynthHost::Load(Options options) {
  try {
    std::string path = options.soundFont;
    if (path.empty()) {
      path = FindSoundFont();
    } else {
      struct stat st {};
      if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        throw Error(kErrPlatform, "SoundFont non trovato: " + path + ".");
      }
    }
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
    if (fluid_synth_sfload(synth.get(), path.c_str(), 1) == FLUID_FAILED) {
      throw Error(kErrPlatform, "Impossibile caricare il SoundFont " + path + ": " + TakeLibraryError());
    }
    {
      std::lock_guard lock(mutex_);
      synthOut_ = std::make_unique<FluidOut>(synth.get());
      synth_ = std::move(synth);
    }
    soundFontPath_ = path;
    if (output_ == Output::Device) {
      OpenAudio();
    }
  } catch (const Error& e) {
    std::lock_guard lock(readyMutex_);
    loadError_ = e;
  } catch (const std::exception& e) {
    std::lock_guard lock(readyMutex_);
    loadError_ = Error(kErrPlatform, std::string("Impossibile avviare il sintetizzatore: ") + e.what());
  }
  {
    std::lock_guard lock(readyMutex_);
    loaded_ = true;
  }
  readyChanged_.notify_all();
}

void SynthHost::OpenAudio() {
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
  for (const std::string& d : order) {
    fluid_settings_setstr(settings_.get(), "audio.driver", d.c_str());
    driver_.reset(new_fluid_audio_driver2(settings_.get(), &SynthHost::AudioCallback, this));
    if (driver_) {
      TakeLibraryError();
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
  silent_ = true;
  silentClock_ = std::thread([this] { RunSilentClock(); });
}

void SynthHost::RunSilentClock() {
  // Frames follow steady_clock deadlines (start + frames / rate), never a sum
  // of sleeps, so the silent song ends when it would have ended aloud.
  using Clock = std::chrono::steady_clock;
  std::vector<float> left(kSilentMaxChunk), right(kSilentMaxChunk);
  const auto start = Clock::now();
  const std::int64_t firstFrame = Frame();
  while (!quit_) {
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    const auto due = firstFrame + static_cast<std::int64_t>(elapsed * sampleRate_);
    while (Frame() < due && !quit_) {
      const int n = static_cast<int>(std::min<std::int64_t>(kSilentMaxChunk, due - Frame()));
      RenderLocked(left.data(), right.data(), n);
    }
    const double nextSeconds = static_cast<double>(Frame() - firstFrame + kSilentStep) / sampleRate_;
    std::this_thread::sleep_until(
        start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(nextSeconds)));
  }
}

void SynthHost::WaitReady() {
  std::unique_lock lock(readyMutex_);
  readyChanged_.wait(lock, [this] { return loaded_; });
  if (loadError_) {
    throw *loadError_;
  }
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
          const double limit = static_cast<double>(pos) + kBlock / 2;
          for (std::size_t i = 0; i < playerCount_; ++i) {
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
