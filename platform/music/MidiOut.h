#pragma once

#include <cstdint>
#include <span>

namespace tw {

// Where a performance's MIDI goes: the built-in synthesizer or an ALSA port.
// Called on the thread that renders (the audio thread for the synthesizer,
// the port's own thread for ALSA); implementations allocate nothing.
class MidiOut {
 public:
  virtual ~MidiOut() = default;
  // One complete message: a channel message (2 or 3 bytes), or a SysEx
  // message starting with 0xF0, or the raw bytes of an escaped event.
  virtual void Send(std::span<const std::uint8_t> message) = 0;
  // Sustain off and all notes off on every channel of the mask (bit 0 is
  // channel 1): the notes go into their release.
  virtual void Silence(std::uint16_t channels);
};

}  // namespace tw
