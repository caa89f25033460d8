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

// One place the player looks for its SoundFont. A file the user named is
// reported when it cannot be used; a usual place that holds no file is passed
// over without a word.
struct SoundFontPlace {
  std::string path;
  bool named = false;
  bool operator==(const SoundFontPlace&) const = default;
};

// The order in which the player tries SoundFonts until one loads: the one
// chosen for this run (--soundfont), then $TUNEWHEEL_SOUNDFONT, then the
// user's remembered choice, then the usual places; each file once.
std::vector<SoundFontPlace> SoundFontSearchOrder(const std::string& runChoice, const std::string& remembered);

// What the user is told to do when no SoundFont can be used.
std::string SoundFontAdvice();

// The file that remembers the SoundFont the user chose, in the player's own
// configuration folder ($XDG_CONFIG_HOME/tunewheel, else ~/.config/tunewheel);
// empty when neither folder is known.
std::string SoundFontChoiceFile();
// The remembered choice, or "" when there is none.
std::string RememberedSoundFont();
// Remembers path as the user's choice; false when it could not be written.
bool RememberSoundFont(const std::string& path);

}  // namespace tw
