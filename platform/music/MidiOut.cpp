/*
 * Silences the masked channels by sending sustain off, sostenuto off and all notes off through the
 * subclass's own Send. FluidOut replaces this with direct synthesizer calls.
 */
#include "platform/music/MidiOut.h"

#include "common/MidiBytes.h"

namespace tw {

void MidiOut::Silence(std::uint16_t channels) {
  for (std::uint8_t ch = 0; ch < kChannelCount; ++ch) {
    if (channels & (1u << ch)) {
      const std::uint8_t status = static_cast<std::uint8_t>(kControlChange | ch);
      const std::uint8_t sustainOff[3] = {status, kCcSustain, 0};
      const std::uint8_t sostenutoOff[3] = {status, kCcSostenuto, 0};
      const std::uint8_t allNotesOff[3] = {status, kCcAllNotesOff, 0};
      Send(sustainOff);
      Send(sostenutoOff);
      Send(allNotesOff);
    }
  }
}

}  // namespace tw
