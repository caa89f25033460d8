#pragma once

#include <alsa/asoundlib.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/music/MidiOut.h"

namespace tw {

class Player;

// A writable port of the ALSA sequencer, named as ALSA names it.
struct AlsaPort {
  std::string Name;
  int Client = 0;
  int Port = 0;
};

// The ports other programs offer for MIDI output. A machine without a
// sequencer (no /dev/snd/seq) simply has none: no error, nothing printed.
std::vector<AlsaPort> ListAlsaOutputPorts();

struct SeqDeleter {
  void operator()(snd_seq_t* seq) const noexcept { snd_seq_close(seq); }
};
struct MidiEncoderDeleter {
  void operator()(snd_midi_event_t* e) const noexcept { snd_midi_event_free(e); }
};

// Plays one player on one ALSA port. Its own thread sends each event when
// its steady_clock deadline comes; the player's frames on this output are
// steady_clock time counted in frames (AlsaPlayback::Now).
class AlsaPlayback final : public MidiOut {
 public:
  // Throws tw::Error when the port cannot be reached. mutex guards player.
  AlsaPlayback(const AlsaPort& port, Player& player, std::mutex& mutex);
  // Silences the channels the player used, then ends the thread.
  ~AlsaPlayback() override;

  // Starts sending: call once the player's frames are on this clock.
  void Start();

  static std::int64_t Now(double sampleRate);
  // Wakes the thread after a command changed the player (mutex held or not).
  void Wake() { wake_.notify_one(); }

  void Send(std::span<const std::uint8_t> message) override;

 private:
  void Run();

  Player& player_;
  std::mutex& mutex_;
  std::unique_ptr<snd_seq_t, SeqDeleter> seq_;
  std::unique_ptr<snd_midi_event_t, MidiEncoderDeleter> encoder_;
  int ownPort_ = -1;
  std::uint16_t sounded_ = 0;  // channels this output has sent to
  bool quit_ = false;
  std::condition_variable wake_;
  std::thread thread_;
};

}  // namespace tw
