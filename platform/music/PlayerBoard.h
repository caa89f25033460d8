#pragma once

#include <atomic>
#include <cmath>
#include <cstdint>
#include <memory>

#include "platform/music/PlayerDeck.h"

namespace tw {

class Synthesizer;

// The players' board: the players whose events go to the built-in
// synthesizer, the synthesizer in use, the channels waiting to be silenced
// and the count of frames rendered. Rendering moves the players along block
// by block and plays their events into the synthesizer.
//
// Threads: the players and the synthesizer belong to the thread that renders
// (the stream's writer, the card driver's thread, the silent clock's, or the
// caller of offline rendering; see PlayerDeck for the commands that change
// them and for the time when none renders). Render takes no lock and
// allocates or frees nothing. What the rendering thread knows is told
// through atomics: Frame, HeardFrame and Idle answer on any thread at once.
// Install runs on the SoundFont loader's thread; the heard frame's words
// (BeginBuffered, SetLatency) on the stream's thread, EndBuffered on the
// output's.
class PlayerBoard final : public PlayerDeck {
 public:
  PlayerBoard();
  ~PlayerBoard() override;

  // The next frame to be rendered.
  std::int64_t Frame() const noexcept { return frame_.load(std::memory_order_acquire); }
  // The frame the listener hears now: the clock of positions and lyrics.
  // Without a buffered output it is the next frame to be rendered; never
  // goes back. HeardFrameAt: the same at a moment of SteadySeconds().
  std::int64_t HeardFrame() const noexcept { return HeardFrameAt(SteadySeconds()); }
  std::int64_t HeardFrameAt(double seconds) const noexcept;
  // An output with a buffer of its own, playing sampleRate frames a second,
  // starts to take what is rendered: from now on the heard frame stands
  // still until the output tells its latency.
  void BeginBuffered(double sampleRate) noexcept;
  // At the moment atSeconds the output's buffer (and the server's) held
  // latency frames not yet heard: the heard frame was the next to render
  // less those. Once the server plays (playing), the heard frame moves on
  // with the clock from there until the next word, as the sound does
  // between two writes; it never passes the frames rendered.
  void SetLatency(std::int64_t latency, bool playing, double atSeconds) noexcept;
  // The buffered output has closed or been lost: the heard frame is the
  // rendered one again.
  void EndBuffered() noexcept;
  // The clock of HeardFrameAt and SetLatency: seconds of the steady clock.
  static double SteadySeconds() noexcept;

  // Nothing plays, nothing waits to be silenced and no command waits;
  // voices then receives the voices still ringing. As of the last block
  // rendered, or now when nothing renders. Not on the rendering thread.
  bool Idle(int& voices);

  // Makes synth the one in use from the next block; the one it replaces
  // comes back to be released by a posting thread. A song that plays goes on
  // from the place it has reached: the new synthesizer takes the channels'
  // programs, controllers and pitch bend from the old one, and the notes
  // sound from their next start.
  void Install(std::unique_ptr<Synthesizer> synth);
  // Every voice of the synthesizer stops at once (at the next block).
  void AllSoundsOff();

  // Renders frames of stereo sound into left and right (overwritten), moving
  // the players along; without a synthesizer the frames are silent and the
  // players wait. The rendering thread, between Claim and Release.
  void Render(float* left, float* right, int frames) noexcept;

 private:
  void ApplyOwn(PlayerCommand& command) noexcept override;
  void Publish() noexcept override;

  std::unique_ptr<Synthesizer> synth_;  // the rendering thread's
  std::atomic<std::int64_t> frame_{0};
  // Told after each buffer rendered: something plays or waits, and the voices ringing.
  std::atomic<bool> busy_{false};
  std::atomic<int> voices_{0};
  // The heard frame given last (or told): the floor of every later one.
  mutable std::atomic<std::int64_t> heard_{0};
  // While the server plays: the heard frame at the steady clock's second 0,
  // from which the clock carries it on; NaN while it stands still.
  std::atomic<double> origin_{std::nan("")};
  std::atomic<double> sampleRate_{0.0};  // of the buffered output; written before origin_
  std::atomic<bool> buffered_{false};
};

}  // namespace tw
