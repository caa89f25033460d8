#include "platform/music/FluidOut.h"

#include <fluidsynth.h>

namespace tw {

void FluidOut::Send(std::span<const std::uint8_t> m) {
  if (m.empty()) {
    return;
  }
  const std::uint8_t status = m[0];
  if (status == 0xF0) {
    // FluidSynth takes the bytes between 0xF0 and 0xF7.
    std::size_t len = m.size() - 1;
    if (len > 0 && m[m.size() - 1] == 0xF7) {
      --len;
    }
    if (len > 0) {
      fluid_synth_sysex(synth_, reinterpret_cast<const char*>(m.data() + 1), static_cast<int>(len), nullptr,
                        nullptr, nullptr, 0);
    }
    return;
  }
  if (status < 0x80 || status >= 0xF0 || m.size() < 2) {
    return;
  }
  const int ch = status & 0x0F;
  const int d1 = m[1] & 0x7F;
  const int d2 = m.size() > 2 ? (m[2] & 0x7F) : 0;
  switch (status & 0xF0) {
    case 0x80:
      fluid_synth_noteoff(synth_, ch, d1);
      break;
    case 0x90:
      if (d2 == 0) {
        fluid_synth_noteoff(synth_, ch, d1);
      } else {
        fluid_synth_noteon(synth_, ch, d1, d2);
      }
      break;
    case 0xA0:
      fluid_synth_key_pressure(synth_, ch, d1, d2);
      break;
    case 0xB0:
      fluid_synth_cc(synth_, ch, d1, d2);
      break;
    case 0xC0:
      fluid_synth_program_change(synth_, ch, d1);
      break;
    case 0xD0:
      fluid_synth_channel_pressure(synth_, ch, d1);
      break;
    case 0xE0:
      fluid_synth_pitch_bend(synth_, ch, d1 | (d2 << 7));
      break;
    default:
      break;
  }
}

void FluidOut::Silence(std::uint16_t channels) {
  for (int ch = 0; ch < 16; ++ch) {
    if (channels & (1u << ch)) {
      fluid_synth_cc(synth_, ch, 64, 0);  // sustain
      fluid_synth_cc(synth_, ch, 66, 0);  // sostenuto
      fluid_synth_all_notes_off(synth_, ch);
    }
  }
}

}  // namespace tw
