#pragma once

#include <memory>

// The handles as FluidSynth declares them, so that users of these owners
// need not see <fluidsynth.h>.
typedef struct _fluid_hashtable_t fluid_settings_t;         // NOLINT(modernize-use-using)
typedef struct _fluid_synth_t fluid_synth_t;                // NOLINT(modernize-use-using)
typedef struct _fluid_audio_driver_t fluid_audio_driver_t;  // NOLINT(modernize-use-using)

namespace tw {

// One owner per FluidSynth handle.
struct FluidSettingsDeleter {
  void operator()(fluid_settings_t* p) const noexcept;
};
struct FluidSynthDeleter {
  void operator()(fluid_synth_t* p) const noexcept;
};
struct FluidDriverDeleter {
  void operator()(fluid_audio_driver_t* p) const noexcept;
};

using FluidSettingsPtr = std::unique_ptr<fluid_settings_t, FluidSettingsDeleter>;
using FluidSynthPtr = std::unique_ptr<fluid_synth_t, FluidSynthDeleter>;
using FluidDriverPtr = std::unique_ptr<fluid_audio_driver_t, FluidDriverDeleter>;

}  // namespace tw
