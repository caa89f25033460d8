#pragma once

#include <string>

namespace tw {

// What the C libraries under the music platform (FluidSynth, alsa-lib) would
// print on the terminal comes here instead. Errors are kept so that a failure
// we report can say what the library said; nothing is printed unless
// $TUNEWHEEL_DEBUG is set. Safe on any thread: keeping a message takes no
// lock and allocates nothing, so the audio thread may log.
void InstallLibraryLogs();

// The last error a library reported, or "" (the text is then cleared).
std::string TakeLibraryError();

}  // namespace tw
