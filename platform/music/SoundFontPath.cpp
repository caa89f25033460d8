/*
 * Works out where SoundFonts are looked for and keeps the user's chosen one between runs. The
 * environment variable overrides the usual list for the single-file search, while
 * SoundFontSearchOrder builds the fallback order for the loader and marks which places the user
 * named. The choice file is read by its first line and rewritten whole.
 */
#include "platform/music/SoundFontPath.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "common/Error.h"

namespace tw {

namespace {

constexpr const char* kSoundFontVariable = "TUNEWHEEL_SOUNDFONT";
constexpr const char* kSoundFontFolder = "/usr/share/sounds/sf2/";
constexpr const char* kSoundFontNames[] = {"default-GM", "FluidR3_GM", "TimGM6mb"};
constexpr const char* kSoundFontPackage = "timgm6mb-soundfont";
constexpr const char* kConfigFolderName = "tunewheel";
constexpr const char* kChoiceFileName = "soundfont";

bool IsFile(const std::string& path) {
  struct stat st {};
  // S_ISREG keeps only regular files, so a folder named by the variable counts as not found.
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Each name is tried as .sf2, then .sf3, before the next name: six paths, in the order of the
// names.
std::vector<std::string> UsualPlaces() {
  std::vector<std::string> paths;
  for (const char* name : kSoundFontNames) {
    for (const char* ext : {".sf2", ".sf3"}) {
      paths.push_back(std::string(kSoundFontFolder) + name + ext);
    }
  }
  return paths;
}

std::string Variable() {
  const char* chosen = std::getenv(kSoundFontVariable);
  // Unset and empty both give "", which every caller treats as not set.
  return chosen != nullptr ? std::string(chosen) : std::string();
}

}  // namespace

std::vector<std::string> SoundFontCandidates() {
  const std::string chosen = Variable();
  if (!chosen.empty()) {
    // A file the user named is the only one: falling back silently would hide
    // a mistyped path. (The player falls back, and says so: SoundFontSearchOrder.)
    return {chosen};
  }
  return UsualPlaces();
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
  throw Error(kErrPlatform, "SoundFont non trovato. Percorsi provati: " + tried + ". " + SoundFontAdvice());
}

std::vector<SoundFontPlace> SoundFontSearchOrder(const std::string& runChoice,
                                                 const std::string& remembered) {
  std::vector<SoundFontPlace> order;
  // A path is added only if it is non-empty and not yet present, so the earlier, higher-priority
  // entry wins. Example: a runChoice equal to the remembered path appears once, first, as named.
  const auto add = [&order](const std::string& path, bool named) {
    const bool known =
        std::any_of(order.begin(), order.end(), [&](const SoundFontPlace& p) { return p.path == path; });
    if (!path.empty() && !known) {
      order.push_back({path, named});
    }
  };
  add(runChoice, true);
  add(Variable(), true);
  add(remembered, true);
  for (const std::string& path : UsualPlaces()) {
    // Usual places are not named, so the loader passes over missing ones without a word.
    add(path, false);
  }
  return order;
}

std::string SoundFontAdvice() {
  return std::string("Installare il pacchetto ") + kSoundFontPackage + " oppure indicare un file .sf2 in " +
         kSoundFontVariable + ".";
}

std::string SoundFontChoiceFile() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  std::string folder;
  // A relative or empty $XDG_CONFIG_HOME is to be ignored.
  if (config != nullptr && config[0] == '/') {
    folder = config;
  } else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
    folder = std::string(home) + "/.config";
  } else {
    return {};
  }
  return folder + "/" + kConfigFolderName + "/" + kChoiceFileName;
}

std::string RememberedSoundFont() {
  const std::string file = SoundFontChoiceFile();
  if (file.empty()) {
    return {};
  }
  std::ifstream in(file);
  std::string path;
  // A missing file leaves the stream failed and path empty, which means no choice.
  std::getline(in, path);
  return path;
}

bool RememberSoundFont(const std::string& path) {
  const std::string file = SoundFontChoiceFile();
  if (file.empty()) {
    return false;
  }
  std::error_code error;
  // A folder that cannot be made is not reported here; it shows up as the write below failing.
  std::filesystem::create_directories(std::filesystem::path(file).parent_path(), error);
  // Written aside and renamed over the old one, so that a crash never leaves
  // half a name behind.
  const std::string aside = file + ".new";
  {
    std::ofstream out(aside, std::ios::trunc);
    out << path << '\n';
    if (!out.flush()) {
      std::filesystem::remove(aside, error);
      return false;
    }
  }
  // rename puts the new file in place of the old one in a single step, and on success it clears
  // error, so the result reflects only the rename.
  std::filesystem::rename(aside, file, error);
  return !error;
}

}  // namespace tw
