#include "platform/music/PulseStream.h"

#include <pulse/error.h>
#include <pulse/simple.h>

#include <array>
#include <cmath>

namespace tw {

namespace {

// Each write is this many frames: the synthesizer's blocks come out at the
// pace the device takes them, as they did from the audio driver's periods.
constexpr int kWriteFrames = 512;
// The server holds about this much written and not yet heard: four writes'
// worth, so that a thread kept from a core for up to 40 ms (the longest
// stall seen for an ordinary thread with every core busy) still finds sound
// waiting, while a pause or a change of volume sounds at once to the ear.
// (A null sink that has run ahead cut the start of a stream with a buffer
// of 100 ms: the first note was lost every time.)
constexpr double kBufferSeconds = 0.050;

// A new stream starts with this much silence. The server can lose the first
// few milliseconds a new stream carries: on a busy machine a sink that had
// mixed ahead before the stream began took up to 400 frames of the song's
// first note, its attack. Those are silence now, and the song begins after
// them; the position shown, which follows what is heard, waits for it.
constexpr int kLeadFrames = 4 * kWriteFrames;

constexpr std::uint32_t kFrameBytes = 2 * sizeof(float);

}  // namespace

void PulseStream::SimpleDeleter::operator()(pa_simple* s) const noexcept { pa_simple_free(s); }

std::unique_ptr<PulseStream> PulseStream::Open(Client& client, double sampleRate, std::string& error) {
  pa_sample_spec spec{};
  spec.format = PA_SAMPLE_FLOAT32NE;
  spec.rate = static_cast<std::uint32_t>(std::lround(sampleRate));
  spec.channels = 2;
  pa_buffer_attr attr{};
  attr.maxlength = static_cast<std::uint32_t>(-1);
  attr.tlength = static_cast<std::uint32_t>(std::lround(kBufferSeconds * sampleRate)) * kFrameBytes;
  // Playback starts (and starts again after an underrun) once the buffer is
  // full: a stream started on its first write runs dry at once and the
  // sink then takes back what it had mixed, the song's first note with it.
  attr.prebuf = static_cast<std::uint32_t>(-1);
  // The server asks for more each time a write's worth has been played.
  attr.minreq = kWriteFrames * kFrameBytes;
  attr.fragsize = static_cast<std::uint32_t>(-1);
  int err = 0;
  std::unique_ptr<pa_simple, SimpleDeleter> stream(pa_simple_new(
      nullptr, "Tunewheel", PA_STREAM_PLAYBACK, nullptr, "Musica", &spec, nullptr, &attr, &err));
  if (!stream) {
    error = pa_strerror(err);
    return nullptr;
  }
  return std::unique_ptr<PulseStream>(new PulseStream(client, sampleRate, std::move(stream)));
}

PulseStream::PulseStream(Client& client, double sampleRate, std::unique_ptr<pa_simple, SimpleDeleter> stream)
    : client_(client), sampleRate_(sampleRate), stream_(std::move(stream)) {
  thread_ = std::thread([this] { Run(); });
}

PulseStream::~PulseStream() { Join(); }

void PulseStream::Join() {
  quit_.store(true, std::memory_order_release);
  if (thread_.joinable()) {
    thread_.join();
  }
}

void PulseStream::Drain() {
  Join();
  // A sink can hold what it took from the stream for a while (a null sink
  // runs up to two seconds ahead); freeing the stream before it is played
  // would take it back out of the sink's sound.
  int err = 0;
  pa_simple_drain(stream_.get(), &err);
}

void PulseStream::Run() noexcept {
  std::array<float, kWriteFrames> left{};
  std::array<float, kWriteFrames> right{};
  std::array<float, 2 * kWriteFrames> frames{};
  std::int64_t written = 0;
  const auto bufferFrames = static_cast<std::int64_t>(std::lround(kBufferSeconds * sampleRate_));
  for (; written < kLeadFrames; written += kWriteFrames) {
    int err = 0;
    if (pa_simple_write(stream_.get(), frames.data(), sizeof frames, &err) < 0) {
      return;
    }
  }
  while (!quit_.load(std::memory_order_acquire)) {
    client_.Render(left.data(), right.data(), kWriteFrames);
    for (std::size_t i = 0; i < left.size(); ++i) {
      frames[2 * i] = left[i];
      frames[2 * i + 1] = right[i];
    }
    int err = 0;
    // Waits while the server's buffer is full: this is the thread's pace.
    if (pa_simple_write(stream_.get(), frames.data(), sizeof frames, &err) < 0) {
      return;  // the server has gone or taken the stream
    }
    written += kWriteFrames;
    const pa_usec_t latency = pa_simple_get_latency(stream_.get(), &err);

    if (latency != static_cast<pa_usec_t>(-1)) {
      const std::int64_t behind = std::llround(static_cast<double>(latency) * sampleRate_ / 1e6);
      // The server holds no more than its buffer: once twice that has been
      // written it plays the stream. (The latency it tells before it starts
      // need not count the sink's own.)
      client_.Latency(behind, written >= 2 * bufferFrames);
    }
  }
}

}  // namespace tw
