/*
 * Chooses where the settings file lives and builds its full name. The executable's folder wins
 * when it is a writable directory. Otherwise the file goes in "tunewheel" under an absolute
 * $XDG_CONFIG_HOME, or else under "<home>/.config". SettingsFilePath creates that per-user folder
 * before naming the file in it.
 */
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/process/Process.h"
#include "settings/PlayerSettings.h"

namespace tw {

namespace {

constexpr const char* kConfigFolderName = "tunewheel";

bool IsWritableFolder(const std::string& folder) {
  std::error_code error;
  // Write and search rights are both needed to create a file inside the folder. The error_code
  // keeps is_directory from throwing on a missing path.
  return !folder.empty() && std::filesystem::is_directory(folder, error) &&
         ::access(folder.c_str(), W_OK | X_OK) == 0;
}

std::string Join(const std::string& folder, const std::string& name) {
  // This keeps a root folder from doubling its slash, so "/" and "a" give "/a".
  if (!folder.empty() && folder.back() == '/') {
    return folder + name;
  }
  return folder + "/" + name;
}

std::optional<std::string> Environment(const char* name) {
  const char* text = std::getenv(name);
  if (text == nullptr) {
    return std::nullopt;
  }
  return std::string(text);
}

}  // namespace

std::string ChooseSettingsFolder(const std::string& appFolder,
                                 const std::optional<std::string>& xdgConfigHome,
                                 const std::optional<std::string>& home) {
  if (IsWritableFolder(appFolder)) {
    return appFolder;
  }
  // A relative or empty $XDG_CONFIG_HOME is to be ignored.
  if (xdgConfigHome && !xdgConfigHome->empty() && xdgConfigHome->front() == '/') {
    return Join(*xdgConfigHome, kConfigFolderName);
  }
  // HOME must be absolute too; "/home/u" gives "/home/u/.config/tunewheel".
  if (home && !home->empty() && home->front() == '/') {
    return Join(Join(*home, ".config"), kConfigFolderName);
  }
  return {};
}

std::string SettingsFilePath() {
  const std::string& appFolder = AppPath();
  const std::string folder =
      ChooseSettingsFolder(appFolder, Environment("XDG_CONFIG_HOME"), Environment("HOME"));
  if (folder.empty()) {
    return {};
  }
  // Only the per-user folder is created; the executable's folder is only chosen when it already is
  // a directory.
  if (folder != appFolder) {
    // Created quietly; when it cannot be, opening the file fails and the
    // settings are neither read nor written.
    std::error_code error;
    std::filesystem::create_directories(folder, error);
  }
  return Join(folder, kSettingsFileName);
}

}  // namespace tw
