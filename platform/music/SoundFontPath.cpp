#include "platform/music/SoundFontPath.h"

#include <sys/stat.h>

#include <cstdlib>

#include "common/Error.h"

namespace tw {

namespace {

constexpr const char* kSoundFontVariable = "TUNEWHEEL_SOUNDFONT";
constexpr const char* kSoundFontFolder = "/usr/share/sounds/sf2/";
constexpr const char* kSoundFontNames[] = {"default-GM", "FluidR3_GM", "TimGM6mb"};
constexpr const char* kSoundFontPackage = "timgm6mb-soundfont";

bool IsFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

std::vector<std::string> SoundFontCandidates() {
  const char* chosen = std::getenv(kSoundFontVariable);
  if (chosen != nullptr && *chosen != '\0') {
    // A file the user named is the only one: falling back silently would hide
    // a mistyped path.
    return {chosen};
  }
  std::vector<std::string> paths;
  for (const char* name : kSoundFontNames) {
    for (const char* ext : {".sf2", ".sf3"}) {
      paths.push_back(std::string(kSoundFontFolder) + name + ext);
    }
  }
  return paths;
}

std::string FindSoundFont() {
  const std::vector<std::string> candidates = SoundFontCandidates();
  std::string tried;
  for (const std::string& path : candidates) {
    if (IsFile(path)) {
      return path;
    }
    tried += (tried.empty() ? "" : ", ") + path;
  }
  throw Error(kErrPlatform, "SoundFont non trovato. Percorsi provati: " + tried +
                                ". Installare il pacchetto " + kSoundFontPackage +
                                " oppure indicare un file .sf2 in " + kSoundFontVariable + ".");
}

}  // namespace tw
