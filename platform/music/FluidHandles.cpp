/*
 * Gives each FluidSynth owner its deleter, which calls the library's matching delete function, so
 * only this file needs <fluidsynth.h>.
 */
#include "platform/music/FluidHandles.h"

#include <fluidsynth.h>

namespace tw {

void FluidSettingsDeleter::operator()(fluid_settings_t* p) const noexcept { delete_fluid_settings(p); }
void FluidSynthDeleter::operator()(fluid_synth_t* p) const noexcept { delete_fluid_synth(p); }
void FluidDriverDeleter::operator()(fluid_audio_driver_t* p) const noexcept { delete_fluid_audio_driver(p); }

}  // namespace tw
