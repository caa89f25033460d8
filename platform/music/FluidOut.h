#pragma once

#include "platform/music/MidiOut.h"

typedef struct _fluid_synth_t fluid_synth_t;

namespace tw {

// MIDI messages played on a FluidSynth synthesizer. Called on the thread that
// renders the board, which alone owns the synthesizer.
class FluidOut final : public MidiOut {
 public:
  explicit FluidOut(fluid_synth_t* synth) : synth_(synth) {}

  void Send(std::span<const std::uint8_t> m) override;
  void Silence(std::uint16_t channels) override;

 private:
  fluid_synth_t* synth_;
};

}  // namespace tw
