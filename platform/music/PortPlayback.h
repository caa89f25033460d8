#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include "platform/music/MidiOut.h"

namespace tw {

class Player;

// Plays one player on an external port from a thread of its own, which sends
// each event when its steady_clock deadline comes; the player's frames on
// this output are steady_clock time counted in frames (Now).
//
// Threads: the player is guarded by the lock given (the players' board's,
// which the audio callback and the GUI's position reads also take). The
// thread holds it only to move the player along, collecting what is due in a
// buffer of its own, and writes that buffer to the port after letting it go:
// a slow port or a long SysEx message stalls this thread only, never the
// audio or the window. Start, Finish, Post and Wake are called on the GUI
// thread; Send and Silence by the player on the sending thread; Write on the
// sending thread, and on the GUI thread inside Finish once that has ended.
class PortPlayback : public MidiOut {
 public:
  PortPlayback(Player& player, std::mutex& mutex);
  ~PortPlayback() override;
  PortPlayback(const PortPlayback&) = delete;
  PortPlayback& operator=(const PortPlayback&) = delete;

  // Starts sending: call once the player's frames are on this clock.
  void Start();
  // Ends the thread, then silences the channels the player used.
  // Derived classes call it first in their destructor, while Write works.
  void Finish();

  static std::int64_t Now(double sampleRate);
  // Wakes the thread after a command changed the player (lock held or not).
  void Wake() { wake_.notify_one(); }
  // One message sent ahead of the player's own, from the thread (the master
  // volume); takes the lock.
  void Post(std::span<const std::uint8_t> message);

  // Collects one message, to be written once the lock is let go.
  void Send(std::span<const std::uint8_t> message) override;

 protected:
  // Writes one complete message to the port; called on the sending thread
  // without the lock (on the GUI thread once the thread has ended).
  virtual void Write(std::span<const std::uint8_t> message) = 0;

 private:
  void Run();
  void Flush();

  Player& player_;
  std::mutex& mutex_;
  // Messages collected under the lock: their bytes one after the other, and
  // where each ends. Reserved once; they grow only for an unusual burst.
  std::vector<std::uint8_t> bytes_;
  std::vector<std::size_t> ends_;
  std::vector<std::uint8_t> posted_;  // under the lock
  std::uint16_t sounded_ = 0;         // channels this output has sent to
  bool quit_ = false;
  bool finished_ = false;
  std::condition_variable wake_;
  std::thread thread_;
};

}  // namespace tw
