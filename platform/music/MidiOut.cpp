#include "platform/music/MidiOut.h"

namespace tw {

void MidiOut::Silence(std::uint16_t channels) {
  for (std::uint8_t ch = 0; ch < 16; ++ch) {
    if (channels & (1u << ch)) {
      const std::uint8_t status = static_cast<std::uint8_t>(0xB0 | ch);
      const std::uint8_t sustainOff[3] = {status, 64, 0};
      const std::uint8_t sostenutoOff[3] = {status, 66, 0};
      const std::uint8_t allNotesOff[3] = {status, 123, 0};
      Send(sustainOff);
      Send(sostenutoOff);
      Send(allNotesOff);
    }
  }
}

}  // namespace tw
