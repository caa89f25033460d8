#pragma once

#include <optional>
#include <string>

namespace tw {

class PlayerSettingsTarget;

// The settings file's name: the application's name followed by ".UIF.ini".
inline constexpr const char* kSettingsFileName = "Tunewheel.UIF.ini";

// Reads the settings file and applies the four settings it holds to the
// window: its top and left edges, the loop mode and the volume knob's place.
// A missing file is created holding the version record alone. A setting whose
// record is missing, or whose value does not convert, stays as it was; of a
// repeated key the last record wins. Shows no message and raises nothing.
void LoadSettings(PlayerSettingsTarget& window);

// Writes the settings file afresh from the window: the version record, then
// "Form.Top", "Form.Left", "LoopMode" and "Volume". Shows no message and
// raises nothing; a file that cannot be written is left as far as it got.
void SaveSettings(PlayerSettingsTarget& window);

// The same two on a settings file named in full, for callers that choose the
// file themselves (tests).
void LoadSettingsFrom(const std::string& path, PlayerSettingsTarget& window);
void SaveSettingsTo(const std::string& path, PlayerSettingsTarget& window);

// The folder that holds the settings file: the executable's folder when it is
// writable; otherwise (an installed copy) the per-user configuration folder
// "<configHome>/tunewheel", where configHome is $XDG_CONFIG_HOME when it is an
// absolute path and "<home>/.config" otherwise. Empty when neither is known.
// The environment is passed in so that the choice can be tested.
std::string ChooseSettingsFolder(const std::string& appFolder,
                                 const std::optional<std::string>& xdgConfigHome,
                                 const std::optional<std::string>& home);

// The full name of the settings file for this process: the folder chosen from
// AppPath() and the environment, then kSettingsFileName. The per-user folder
// is created when it is chosen and missing.
std::string SettingsFilePath();

}  // namespace tw
