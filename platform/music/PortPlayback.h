#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include "platform/music/MidiOut.h"
#include "platform/music/PlayerDeck.h"

namespace tw {

// Plays players on an external port from a thread of its own, which sends
// each event when its steady_clock deadline comes; the players' frames on
// this output are steady_clock time counted in frames (Now).
//
// Threads: the players belong to the sending thread while it runs (Start to
// Finish), as the board's belong to the audio thread: commands come in
// through the deck (Post), and what they replace goes back to the GUI. The
// thread moves the players along, collecting what is due in a buffer of its
// own, and writes that buffer to the port: a slow port or a long SysEx
// message stalls this thread only, never the audio, the window, or a command
// posted meanwhile. Start, Finish, Post and Message are called on the GUI
// thread; Send and Silence by the players on the sending thread; Write on
// the sending thread, and on the GUI thread inside Finish once that has
// ended. The thread sleeps on a lock and condition of its own, which a post
// only touches to wake it.
class PortPlayback : public MidiOut, public PlayerDeck {
 public:
  explicit PortPlayback(double sampleRate);
  ~PortPlayback() override;
  PortPlayback(const PortPlayback&) = delete;
  PortPlayback& operator=(const PortPlayback&) = delete;

  // Starts sending: call once the players' frames are on this clock.
  void Start();
  // Ends the thread, then silences the channels the players used.
  // Derived classes call it first in their destructor, while Write works.
  void Finish();

  static std::int64_t Now(double sampleRate);
  // One message sent ahead of the players' own, from the thread (the master
  // volume).
  void Message(std::span<const std::uint8_t> message);

  // Collects one message, to be written once the players are left.
  void Send(std::span<const std::uint8_t> message) override;

 protected:
  // Writes one complete message to the port; called on the sending thread
  // (on the GUI thread once the thread has ended).
  virtual void Write(std::span<const std::uint8_t> message) = 0;

 private:
  void Run();
  void Flush();
  void Wake() noexcept override;
  void ApplyOwn(PlayerCommand& command) noexcept override;

  const double sampleRate_;
  // Messages collected while moving the players: their bytes one after the
  // other, and where each ends. Reserved once; they grow only for an
  // unusual burst.
  std::vector<std::uint8_t> bytes_;
  std::vector<std::size_t> ends_;
  std::uint16_t sounded_ = 0;  // channels this output has sent to
  bool finished_ = false;
  bool started_ = false;

  // The thread's sleep: woken by a post or by the end.
  std::mutex sleep_;
  std::condition_variable wake_;
  bool poked_ = false;  // under sleep_
  bool quit_ = false;   // under sleep_
  std::thread thread_;
};

}  // namespace tw
