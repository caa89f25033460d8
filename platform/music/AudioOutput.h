#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/music/FluidHandles.h"
#include "platform/music/PulseStream.h"

namespace tw {

// What the audio output plays: the synthesizer's sound, with the players moved
// along. Fill runs on the audio thread (or the silent clock's); the others
// on the output's own thread.
class AudioSource {
 public:
  virtual ~AudioSource() = default;
  // Frames of stereo sound into left and right (overwritten); allocates nothing.
  virtual void Fill(float* left, float* right, int frames) noexcept = 0;
  // The next frame to be rendered.
  virtual std::int64_t Frame() const noexcept = 0;
  // Nothing plays or waits to be silenced; voices receives the voices ringing.
  virtual bool Idle(int& voices) = 0;
  // Fill may be called from now on (Claim), or not any more (Release): the
  // source's state belongs to the thread that fills while the output is
  // open. On the output's thread.
  virtual void Claim() noexcept = 0;
  virtual void Release() noexcept = 0;
  // The output has closed: whatever still rings must not come back with the
  // next song.
  virtual void OutputClosed() noexcept = 0;
  // A buffered output (a stream of our own) starts to take the sound, tells
  // after each write how much of it is not heard yet, and ends (closed or
  // lost): the frame heard is then the rendered one again. On the output's
  // threads.
  virtual void BeginBuffered() noexcept = 0;
  // playing: the server plays the stream (the heard frame moves on with the
  // clock between two words).
  virtual void SetLatency(std::int64_t frames, bool playing) noexcept = 0;
  virtual void EndBuffered() noexcept = 0;
};

// The sound output: a stream of our own on the sound server, else
// FluidSynth's audio driver on the card, or a silent real-time clock when no
// device opens, so that songs play on (and end) in time either way.
//
// The output is open only while it is needed: a start asks for it (Request),
// and once nothing has played for a while (the release tail has rung out) it
// closes, so that a stopped player costs nothing; while it is closed the
// sample clock stands still. A device that goes away while open (the sound
// server ends or restarts, or takes the stream) is noticed within a tenth of
// a second (the thread that feeds it ends, and says so as it exits), or
// after a second and a half without a buffer asked for (a server that
// hangs): the song goes on at once on the silent clock, and the device is
// opened again, less and less often, until it is back; the song then sounds
// again from the place it has reached. Nothing is said to the user.
//
// Threads: the output's own thread opens and closes the driver and runs the
// silent clock, so that a slow or hung sound server holds only that thread.
// The stream's or the driver's thread calls the source's Fill; the source is
// claimed from each opening to the closing, once those threads have ended.
// Everything else is called on any thread (the GUI's in the player).
class AudioOutput final : private PulseStream::Client {
 public:
  using Clock = std::chrono::steady_clock;

  AudioOutput(AudioSource& source, double sampleRate, Clock::duration quietBeforeClosing);
  ~AudioOutput() override;
  AudioOutput(const AudioOutput&) = delete;
  AudioOutput& operator=(const AudioOutput&) = delete;

  // The sound is ready: the device is tried once, so that a machine without
  // one says so at start-up; the output then closes again unless a song
  // wants it. Called once.
  void Begin();
  // Blocks until Begin's try has been made.
  void WaitTried();
  // A song starts: the output opens if it is closed. Never waits.
  void Request();
  // The driver or the silent clock runs.
  bool IsOpen();
  // True while no device is open and the silent clock runs instead.
  bool Silent() const noexcept { return silent_.load(); }

 private:
  void Run();
  void Manage(std::unique_lock<std::mutex>& lock);
  void Open();
  bool OpenDriver(bool everyDriver);
  void CloseDriver();
  // The stream or the driver is open.
  bool DeviceOpen() const noexcept { return stream_ || driver_; }
  // Closes the stream or the driver (joining its thread).
  void CloseDevice();
  void StartSilentClock(Clock::time_point from);
  Clock::time_point RunSilentClock();
  static int Callback(void* data, int len, int nfx, float* fx[], int nout, float* out[]);
  // A buffer asked for by the stream or the driver, on its thread.
  void Feed(float* left, float* right, int frames) noexcept;
  void Render(float* left, float* right, int frames) noexcept override;
  void Latency(std::int64_t frames, bool playing) noexcept override;

  AudioSource& source_;
  const double sampleRate_;
  const Clock::duration quietBeforeClosing_;

  FluidSettingsPtr settings_;
  // The output thread's alone; at most one is open.
  std::unique_ptr<PulseStream> stream_;
  FluidDriverPtr driver_;
  // The stream has begun to take the source's sound; the stream's thread's
  // while it runs.
  bool streamBuffered_ = false;

  // Guarded by mutex_; the thread waits on changed_.
  std::mutex mutex_;
  std::condition_variable changed_;
  bool quit_ = false;
  bool begun_ = false;
  bool tried_ = false;
  bool demand_ = false;
  bool open_ = false;

  std::atomic<bool> silent_{false};
  // When the driver last asked for sound, in steady_clock ticks.
  std::atomic<Clock::rep> lastRender_{0};
  // The buffers asked for since the driver opened.
  std::atomic<int> callbacks_{0};
  // The device has started to play what it asks for: the driver has asked
  // for a second buffer, or the server has begun to play the stream.
  std::atomic<bool> started_{false};
  // The thread that calls Feed has ended: it raises this as it exits (a key
  // destructor, see AudioOutput.cpp), so a thread id reused by another
  // thread cannot pass for it. Lowered at each opening.
  std::atomic<bool> feederEnded_{false};
  Clock::time_point silentStart_;
  std::int64_t silentFirstFrame_ = 0;
  std::vector<float> silentLeft_, silentRight_;
  int failedTries_ = 0;
  Clock::time_point retryAt_;

  std::thread thread_;  // last: it starts once everything it uses exists
};

}  // namespace tw
