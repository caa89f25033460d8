#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

struct pa_simple;

namespace tw {

// A playback stream of the player's own on the sound server (PulseAudio, or
// PipeWire's server for its clients), fed by a thread of its own.
//
// The thread renders small blocks and writes each into a server buffer that
// holds about 50 ms: a busy machine that keeps the thread from
// a core for a while takes from that store, not from the listener. The
// price is that the sound is heard that much after it is rendered; the
// client is told the latency after each write, so that the clocks a user
// sees can follow the sound.
//
// The thread ends by itself when the server goes away or takes the stream
// (a write fails); the owner notices that the thread no longer runs.
class PulseStream {
 public:
  class Client {
   public:
    virtual ~Client() = default;
    // Frames of stereo sound into left and right; on the stream's thread.
    virtual void Render(float* left, float* right, int frames) noexcept = 0;
    // What has been written and is not heard yet, in frames, and whether the
    // server has begun to play the stream (a server may take a while to
    // start it: a null sink that has run ahead waits up to two seconds); on
    // the stream's thread.
    virtual void Latency(std::int64_t frames, bool playing) noexcept = 0;
  };

  // The stream on the default server and device, running; nullptr (and the
  // server's reason in error) when no server takes it.
  static std::unique_ptr<PulseStream> Open(Client& client, double sampleRate, std::string& error);
  // Ends the thread, then waits until the server has played everything
  // written: the end of what was rendered is heard, not cut off. Called at
  // most once, before the destructor.
  void Drain();
  // Ends the thread (if it runs) once its write in progress returns (a server that hangs
  // holds it until it answers or dies) and closes the stream.
  ~PulseStream();
  PulseStream(const PulseStream&) = delete;
  PulseStream& operator=(const PulseStream&) = delete;

 private:
  struct SimpleDeleter {
    void operator()(pa_simple* s) const noexcept;
  };

  PulseStream(Client& client, double sampleRate, std::unique_ptr<pa_simple, SimpleDeleter> stream);
  void Run() noexcept;
  void Join();

  Client& client_;
  const double sampleRate_;
  std::unique_ptr<pa_simple, SimpleDeleter> stream_;
  std::atomic<bool> quit_{false};
  std::thread thread_;  // last: it starts once everything it uses exists
};

}  // namespace tw
