#pragma once

#include <fluidsynth.h>

#include <memory>

namespace tw {

// One owner per FluidSynth handle.
struct FluidSettingsDeleter {
  void operator()(fluid_settings_t* p) const noexcept { delete_fluid_settings(p); }
};
struct FluidSynthDeleter {
  void operator()(fluid_synth_t* p) const noexcept { delete_fluid_synth(p); }
};
struct FluidDriverDeleter {
  void operator()(fluid_audio_driver_t* p) const noexcept { delete_fluid_audio_driver(p); }
};

using FluidSettingsPtr = std::unique_ptr<fluid_settings_t, FluidSettingsDeleter>;
using FluidSynthPtr = std::unique_ptr<fluid_synth_t, FluidSynthDeleter>;
using FluidDriverPtr = std::unique_ptr<fluid_audio_driver_t, FluidDriverDeleter>;

}  // namespace tw
