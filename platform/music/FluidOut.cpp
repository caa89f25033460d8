/*
 * Turns complete MIDI messages into calls on the FluidSynth synthesizer. SysEx goes to its SysEx
 * call without the framing bytes, and channel messages go to the matching per-channel call;
 * anything else is dropped.
 */
#include "platform/music/FluidOut.h"

#include <fluidsynth.h>

#include "common/MidiBytes.h"

namespace tw {

void FluidOut::Send(std::span<const std::uint8_t> m) {
  if (m.empty()) {
    return;
  }
  const std::uint8_t status = m[0];
  if (status == kSysEx) {
    // FluidSynth takes the bytes between kSysEx and kEndOfSysEx.
    std::size_t len = m.size() - 1;
    // A SysEx without its end byte is still passed on, but a lone 0xF0 has no bytes to pass.
    if (len > 0 && m[m.size() - 1] == kEndOfSysEx) {
      --len;
    }
    if (len > 0) {
      fluid_synth_sysex(synth_, reinterpret_cast<const char*>(m.data() + 1), static_cast<int>(len), nullptr,
                        nullptr, nullptr, 0);
    }
    return;
  }
  if (!IsChannelStatus(status) || m.size() < 2) {
    return;
  }
  const int ch = ChannelOf(status);
  const int d1 = m[1] & kDataMask;
  // A two-byte message such as program change leaves the second data byte at 0.
  const int d2 = m.size() > 2 ? (m[2] & kDataMask) : 0;
  switch (KindOf(status)) {
    case kNoteOff:
      fluid_synth_noteoff(synth_, ch, d1);
      break;
    case kNoteOn:
      // A note-on with velocity 0 counts as a note-off.
      if (d2 == 0) {
        fluid_synth_noteoff(synth_, ch, d1);
      } else {
        fluid_synth_noteon(synth_, ch, d1, d2);
      }
      break;
    case kKeyPressure:
      fluid_synth_key_pressure(synth_, ch, d1, d2);
      break;
    case kControlChange:
      fluid_synth_cc(synth_, ch, d1, d2);
      break;
    case kProgramChange:
      fluid_synth_program_change(synth_, ch, d1);
      break;
    case kChannelPressure:
      fluid_synth_channel_pressure(synth_, ch, d1);
      break;
    case kPitchBend:
      // Pitch bend is 14 bits with the low seven first: d1 = 0, d2 = 64 gives 8192, the centre.
      fluid_synth_pitch_bend(synth_, ch, d1 | (d2 << 7));
      break;
    default:
      break;
  }
}

void FluidOut::Silence(std::uint16_t channels) {
  for (int ch = 0; ch < kChannelCount; ++ch) {
    if (channels & (1u << ch)) {
      fluid_synth_cc(synth_, ch, kCcSustain, 0);
      fluid_synth_cc(synth_, ch, kCcSostenuto, 0);
      fluid_synth_all_notes_off(synth_, ch);
    }
  }
}

}  // namespace tw
