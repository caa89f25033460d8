#include "platform/music/AudioOutput.h"

#include <fluidsynth.h>
#include <pthread.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/music/LibraryLog.h"
#include "platform/music/OutputRules.h"

namespace tw {

namespace {

// On the card (FluidSynth's ALSA driver) a player needs no low latency but
// must not drop out on a busy machine: about 90 ms of buffer. Event timing
// does not depend on it (events are placed within each buffer at their own
// block). On a sound server the player's own stream keeps its buffer (see
// PulseStream): FluidSynth's PulseAudio driver gives the server a single
// period, about 12 ms, and a busy machine then leaves holes in the sound.
constexpr int kPeriodFrames = 512;
constexpr int kPeriods = 8;
// The silent clock renders in steps of about this many frames.
constexpr int kSilentStep = 441;
constexpr int kSilentMaxChunk = 4096;
// While the output is open and quiet, the thread looks this often whether it is still needed.
constexpr auto kIdleCheck = std::chrono::milliseconds(250);

// The thread that feeds the output (the stream's, or the driver's) raises the
// flag registered under this key as it exits: a key's destructor runs at the
// thread's end, and the first keys of a process keep their value in the
// thread itself, so registering allocates nothing on the audio thread.
pthread_key_t ExitKey() {
  static const pthread_key_t key = [] {
    pthread_key_t k{};
    ::pthread_key_create(&k, [](void* flag) {
      static_cast<std::atomic<bool>*>(flag)->store(true, std::memory_order_release);
    });
    return k;
  }();
  return key;
}

// A machine without sound says so once, whatever number of synthesizers it runs.
std::atomic<bool> gToldSilent{false};

void CollectDriver(void* data, const char*, const char* option) {
  static_cast<std::vector<std::string>*>(data)->push_back(option);
}

}  // namespace

AudioOutput::AudioOutput(AudioSource& source, double sampleRate, Clock::duration quietBeforeClosing)
    : source_(source), sampleRate_(sampleRate), quietBeforeClosing_(quietBeforeClosing) {
  InstallLibraryLogs();
  static_cast<void>(ExitKey());
  settings_.reset(new_fluid_settings());
  if (settings_) {
    fluid_settings_setnum(settings_.get(), "synth.sample-rate", sampleRate_);
    fluid_settings_setint(settings_.get(), "audio.period-size", kPeriodFrames);
    fluid_settings_setint(settings_.get(), "audio.periods", kPeriods);
  }
  silentLeft_.resize(kSilentMaxChunk);
  silentRight_.resize(kSilentMaxChunk);
  thread_ = std::thread([this] { Run(); });
}

AudioOutput::~AudioOutput() {
  {
    std::lock_guard lock(mutex_);
    quit_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void AudioOutput::Begin() {
  {
    std::lock_guard lock(mutex_);
    begun_ = true;
  }
  changed_.notify_all();
}

void AudioOutput::WaitTried() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return tried_ || quit_; });
}

void AudioOutput::Request() {
  {
    std::lock_guard lock(mutex_);
    demand_ = true;
  }
  changed_.notify_all();
}

bool AudioOutput::IsOpen() {
  std::lock_guard lock(mutex_);
  return open_;
}

void AudioOutput::Run() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return quit_ || begun_; });
  if (quit_) {
    return;
  }
  lock.unlock();
  Open();
  lock.lock();
  open_ = true;
  tried_ = true;
  changed_.notify_all();
  Manage(lock);
  const bool open = open_;
  open_ = false;
  lock.unlock();
  if (open) {
    CloseDriver();
  }
}

void AudioOutput::Manage(std::unique_lock<std::mutex>& lock) {
  std::optional<Clock::time_point> quietSince;
  while (!quit_) {
    if (!open_) {
      // Closed: nothing runs until a song starts or the output ends.
      changed_.wait(lock, [this] { return quit_ || demand_; });
      if (quit_) {
        break;
      }
      demand_ = false;
      lock.unlock();
      Open();
      lock.lock();
      open_ = true;
      quietSince.reset();
      continue;
    }
    auto now = Clock::now();
    int voices = 0;
    if (demand_) {
      demand_ = false;
      quietSince.reset();
    } else if (!source_.Idle(voices)) {
      quietSince.reset();
    } else if (!quietSince) {
      quietSince = now;
    } else if (OutputRules::ShouldClose(quietSince, voices, now, quietBeforeClosing_)) {
      lock.unlock();
      CloseDriver();
      lock.lock();
      open_ = false;
      continue;
    }
    lock.unlock();
    if (DeviceOpen()) {
      const Clock::time_point last{Clock::duration(lastRender_.load(std::memory_order_acquire))};
      const bool quiet = now - last >= OutputRules::kCheckPeriod;
      if (quiet && OutputRules::Lost(last, now, started_.load(std::memory_order_acquire),
                                     !feederEnded_.load(std::memory_order_acquire))) {
        // Its thread has ended on a write error (the server died, or took the
        // stream), and deleting the driver only joins it; or it has stalled.
        // (A server that hangs holds its writer, and this thread with it in
        // the deletion, until it answers or dies.) The song's time goes on
        // from the last buffer the device took, on the silent clock, until
        // the device opens again.
        CloseDevice();
        TakeLibraryError();
        if (!silent_) {
          failedTries_ = 0;
          StartSilentClock(last);
        }
        retryAt_ = std::max(retryAt_, now + OutputRules::RetryDelay(++failedTries_));
      }
    }
    Clock::time_point wake = now + OutputRules::kCheckPeriod;
    if (silent_) {
      // The song's time first, up to now; then, when due, another try at
      // the device, which carries on from the frame the silent clock reached.
      const Clock::time_point step = RunSilentClock();
      if (DeviceOpen()) {
        // A device opened again: it plays once its stream runs (the server
        // plays from it); until then the silent clock keeps the time.
        if (started_.load(std::memory_order_acquire)) {
          silent_ = false;
        } else {
          wake = std::min(wake, step);
        }
      } else if (Clock::now() < retryAt_ || !OpenDriver(false)) {
        wake = std::min({now + kIdleCheck, step, retryAt_});
      }
    }
    lock.lock();
    if (!quit_ && !demand_) {
      changed_.wait_until(lock, wake);
    }
  }
}

void AudioOutput::Open() {
  // From here until the output closes, the stream's thread, the driver's or
  // this one's silent clock renders the source: one at a time, handing over
  // as a thread starts or is joined.
  source_.Claim();
  failedTries_ = 0;
  // The silent clock is off before the driver can call back: its first
  // buffer is where a waiting song starts.
  silent_ = false;
  if (!OpenDriver(true)) {
    StartSilentClock(Clock::now());
  }
}

bool AudioOutput::OpenDriver(bool everyDriver) {
  if (!settings_) {
    return false;
  }
  std::vector<std::string> available;
  fluid_settings_foreach_option(settings_.get(), "audio.driver", &available, CollectDriver);
  // A sound server first (through our own stream), then the card itself,
  // then whatever else was built in; never the "file" driver, which would
  // write a file in the current folder.
  // The tries made while a song plays on the silent clock stay with the
  // first two: they come every second, and the others are rarely the
  // desktop's own sound.
  std::vector<std::string> order{"pulseaudio"};
  if (std::find(available.begin(), available.end(), "alsa") != available.end()) {
    order.emplace_back("alsa");
  }
  for (const std::string& d : available) {
    if (everyDriver && d != "file" && std::find(order.begin(), order.end(), d) == order.end()) {
      order.push_back(d);
    }
  }
  // Every opening tries the device again: a sound server started after the
  // player is used from the next song on (or at once, by the retries).
  const auto now = Clock::now();
  std::string serverReason;
  for (const std::string& d : order) {
    // The stream or the driver may ask for its first buffer before it is
    // open.
    lastRender_.store(now.time_since_epoch().count(), std::memory_order_release);
    callbacks_.store(0, std::memory_order_release);
    started_.store(false, std::memory_order_release);
    feederEnded_.store(false, std::memory_order_release);
    if (d == "pulseaudio") {
      stream_ = PulseStream::Open(*this, sampleRate_, serverReason);
      if (stream_) {
        lastRender_.store(Clock::now().time_since_epoch().count(), std::memory_order_release);
        failedTries_ = 0;
        return true;
      }
      continue;
    }
    fluid_settings_setstr(settings_.get(), "audio.driver", d.c_str());
    driver_.reset(new_fluid_audio_driver2(settings_.get(), &AudioOutput::Callback, this));
    if (driver_) {
      TakeLibraryError();
      lastRender_.store(Clock::now().time_since_epoch().count(), std::memory_order_release);
      failedTries_ = 0;
      return true;
    }
  }
  TakeLibraryError();
  ++failedTries_;
  retryAt_ = Clock::now() + OutputRules::RetryDelay(failedTries_);
  if (!gToldSilent.exchange(true)) {
    std::string tried;
    for (const std::string& d : order) {
      tried += (tried.empty() ? "" : ", ") + d;
      if (d == "pulseaudio" && !serverReason.empty()) {
        tried += " (" + serverReason + ")";
      }
    }
    std::fprintf(stderr, "tunewheel: no audio device (tried %s): songs play on a silent clock\n",
                 tried.c_str());
  }
  return false;
}

void AudioOutput::CloseDriver() {
  // Nothing plays any more: what the stream still holds (the last notes'
  // tails) is heard out first.
  if (stream_) {
    stream_->Drain();
  }
  CloseDevice();
  source_.Release();
  source_.OutputClosed();
}

void AudioOutput::CloseDevice() {
  // Deleting the stream or the driver ends its thread; after that nothing
  // renders, and what its buffer held is not heard.
  stream_.reset();
  driver_.reset();
  if (streamBuffered_) {
    streamBuffered_ = false;
    source_.EndBuffered();
  }
}

void AudioOutput::StartSilentClock(Clock::time_point from) {
  silentStart_ = from;
  silentFirstFrame_ = source_.Frame();
  silent_ = true;
}

AudioOutput::Clock::time_point AudioOutput::RunSilentClock() {
  // Frames follow steady_clock deadlines (start + frames / rate), never a sum
  // of sleeps, so the silent song ends when it would have ended aloud.
  const double elapsed = std::chrono::duration<double>(Clock::now() - silentStart_).count();
  const auto due = silentFirstFrame_ + static_cast<std::int64_t>(elapsed * sampleRate_);
  while (source_.Frame() < due) {
    const int n = static_cast<int>(std::min<std::int64_t>(kSilentMaxChunk, due - source_.Frame()));
    source_.Fill(silentLeft_.data(), silentRight_.data(), n);
  }
  const double nextSeconds =
      static_cast<double>(source_.Frame() - silentFirstFrame_ + kSilentStep) / sampleRate_;
  return silentStart_ +
         std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(nextSeconds));
}

int AudioOutput::Callback(void* data, int len, int, float*[], int nout, float* out[]) {
  if (nout < 2) {
    return FLUID_FAILED;
  }
  auto* self = static_cast<AudioOutput*>(data);
  self->Feed(out[0], out[1], len);
  if (self->callbacks_.load(std::memory_order_acquire) >= 2) {
    self->started_.store(true, std::memory_order_release);
  }
  return FLUID_OK;
}

void AudioOutput::Render(float* left, float* right, int frames) noexcept {
  if (!streamBuffered_ && !silent_.load(std::memory_order_acquire)) {
    // The stream takes the song's sound from here on: its frames are heard
    // only once the server plays them.
    source_.BeginBuffered();
    streamBuffered_ = true;
  }
  Feed(left, right, frames);
}

void AudioOutput::Latency(std::int64_t frames, bool playing) noexcept {
  if (playing) {
    started_.store(true, std::memory_order_release);
  }
  if (streamBuffered_) {
    source_.SetLatency(frames, playing);
  }
}

void AudioOutput::Feed(float* left, float* right, int frames) noexcept {
  if (callbacks_.fetch_add(1, std::memory_order_acq_rel) == 0) {
    // A thread from an earlier opening has ended (and raised the flag) before
    // this opening reset it: the flag is this thread's alone.
    ::pthread_setspecific(ExitKey(), &feederEnded_);
  }
  if (silent_.load(std::memory_order_acquire)) {
    // The silent clock still keeps the time (a device opened again, whose
    // stream has not started yet): the source is its alone.
    std::fill(left, left + frames, 0.0f);
    std::fill(right, right + frames, 0.0f);
  } else {
    source_.Fill(left, right, frames);
  }
  lastRender_.store(Clock::now().time_since_epoch().count(), std::memory_order_release);
}

}  // namespace tw
