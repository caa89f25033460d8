#pragma once

#include <string>
#include <vector>

namespace tw {

// The SoundFont of the built-in synthesizer: the file named by
// $TUNEWHEEL_SOUNDFONT when that is set and not empty, else the first General
// MIDI SoundFont found among the usual Debian paths.
std::vector<std::string> SoundFontCandidates();

// The first candidate that exists as a file; throws tw::Error whose
// description names every path tried and the package to install.
std::string FindSoundFont();

}  // namespace tw
