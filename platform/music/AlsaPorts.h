#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/music/PortPlayback.h"

// The handles as ALSA declares them, so that users of these owners need not
// see <alsa/asoundlib.h>.
typedef struct _snd_seq snd_seq_t;               // NOLINT(modernize-use-using)
typedef struct snd_midi_event snd_midi_event_t;  // NOLINT(modernize-use-using)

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

// Reads the sound system's configuration files, which the first sequencer
// opened in the process reads otherwise (a few milliseconds); any thread.
void ReadAlsaConfiguration() noexcept;

struct SeqDeleter {
  void operator()(snd_seq_t* seq) const noexcept;
};
struct MidiEncoderDeleter {
  void operator()(snd_midi_event_t* e) const noexcept;
};

// Plays a performance's player on one ALSA port (see PortPlayback for the
// threads). The sequencer is written only by the sending thread, and by the
// GUI thread once that thread has ended.
class AlsaPlayback final : public PortPlayback {
 public:
  // Throws tw::Error when the port cannot be reached. The players' frames
  // count sampleRate a second.
  AlsaPlayback(const AlsaPort& port, double sampleRate);
  // Silences the channels the player used, then closes the sequencer.
  ~AlsaPlayback() override;

 protected:
  void Write(std::span<const std::uint8_t> message) override;

 private:
  std::unique_ptr<snd_seq_t, SeqDeleter> seq_;
  std::unique_ptr<snd_midi_event_t, MidiEncoderDeleter> encoder_;
  int ownPort_ = -1;
};

}  // namespace tw
