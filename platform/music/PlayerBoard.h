#pragma once

#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <memory>
#include <mutex>

namespace tw {

class Player;
class Synthesizer;

// The players' board: the players whose events go to the built-in
// synthesizer, the lock that guards every player (whichever output it plays
// on), the channels waiting to be silenced, the synthesizer in use and the
// count of frames rendered. Rendering moves the players along block by block
// and plays their events into the synthesizer.
//
// Threads: Render runs on the thread that renders (the audio driver's, the
// silent clock's, or the caller of offline rendering) and takes the lock for
// one buffer; it allocates nothing. The GUI takes the lock for short updates
// of its player (Mutex()), and ALSA playback takes it to move its player
// along. Install runs on the SoundFont loader's thread.
class PlayerBoard {
 public:
  PlayerBoard();
  ~PlayerBoard();
  PlayerBoard(const PlayerBoard&) = delete;
  PlayerBoard& operator=(const PlayerBoard&) = delete;

  std::mutex& Mutex() noexcept { return mutex_; }

  // The player's events go to the synthesizer from now on. Takes the lock.
  void Attach(Player* player);
  // The player's events no longer go to the synthesizer; the channels given
  // are silenced at the next block. Takes the lock.
  void Detach(Player* player, std::uint16_t silence);

  // The next frame to be rendered.
  std::int64_t Frame() const noexcept { return frame_.load(std::memory_order_acquire); }
  // The frame the listener hears now: the clock of positions and lyrics.
  // Without a buffered output it is the next frame to be rendered; never
  // goes back. HeardFrameAt: the same at a moment of SteadySeconds().
  std::int64_t HeardFrame() const noexcept { return HeardFrameAt(SteadySeconds()); }
  std::int64_t HeardFrameAt(double seconds) const noexcept;
  // An output with a buffer of its own, playing sampleRate frames a second,
  // starts to take what is rendered: from now on the heard frame stands
  // still until the output tells its latency. Takes the lock.
  void BeginBuffered(double sampleRate) noexcept;
  // At the moment atSeconds the output's buffer (and the server's) held
  // latency frames not yet heard: the heard frame was the next to render
  // less those. Once the server plays (playing), the heard frame moves on
  // with the clock from there until the next word, as the sound does
  // between two writes; it never passes the frames rendered. Takes the lock.
  void SetLatency(std::int64_t latency, bool playing, double atSeconds) noexcept;
  // The buffered output has closed or been lost: the heard frame is the
  // rendered one again. Takes the lock.
  void EndBuffered() noexcept;
  // The clock of HeardFrameAt and SetLatency: seconds of the steady clock.
  static double SteadySeconds() noexcept;

  // Nothing plays and nothing waits to be silenced; voices then receives the
  // voices still ringing. Takes the lock.
  bool Idle(int& voices);
  // A synthesizer is in use.
  bool HasSynthesizer();

  // Makes synth the one in use and hands back the one it replaces, to be
  // released outside the lock. A song that plays goes on from the place it
  // has reached, chased on the new synthesizer as a seek would chase it: its
  // instruments and controllers are set again, and its notes sound from
  // their next start. Takes the lock.
  std::unique_ptr<Synthesizer> Install(std::unique_ptr<Synthesizer> synth);

  // Renders frames of stereo sound into left and right (overwritten), moving
  // the players along; without a synthesizer the frames are silent and the
  // players wait. Takes the lock.
  void Render(float* left, float* right, int frames) noexcept;
  // Every voice of the synthesizer stops at once. Takes the lock.
  void AllSoundsOff() noexcept;

 private:
  std::mutex mutex_;
  static constexpr std::size_t kMaxPlayers = 32;
  std::array<Player*, kMaxPlayers> players_{};
  std::size_t playerCount_ = 0;
  std::uint16_t silence_ = 0;
  std::unique_ptr<Synthesizer> synth_;
  std::atomic<std::int64_t> frame_{0};
  // The heard frame given last (or told): the floor of every later one.
  mutable std::atomic<std::int64_t> heard_{0};
  // While the server plays: the heard frame at the steady clock's second 0,
  // from which the clock carries it on; NaN while it stands still.
  std::atomic<double> origin_{std::nan("")};
  double sampleRate_ = 0.0;  // of the buffered output; written under the lock before origin_
  bool buffered_ = false;
};

}  // namespace tw
