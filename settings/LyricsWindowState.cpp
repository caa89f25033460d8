#include "settings/LyricsWindowState.h"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <system_error>

#include "common/Error.h"
#include "platform/files/FileIo.h"
#include "settings/PlayerSettings.h"

namespace tw {

namespace {

constexpr std::string_view kOpenLine = "Open=1";
constexpr const char* kFileName = "lyrics-window.ini";

std::optional<std::string> Environment(const char* name) {
  const char* text = std::getenv(name);
  return text == nullptr ? std::nullopt : std::optional<std::string>(text);
}

}  // namespace

bool ParseLyricsWindowOpen(std::string_view bytes) {
  while (!bytes.empty() && (bytes.back() == '\n' || bytes.back() == '\r')) {
    bytes.remove_suffix(1);
  }
  return bytes == kOpenLine;
}

std::string LyricsWindowStateText(bool open) { return open ? "Open=1\n" : "Open=0\n"; }

std::string LyricsWindowStatePath() {
  // Always the per-user folder, even when the settings file sits beside the
  // executable: this is no record of the settings file's design.
  const std::string folder = ChooseSettingsFolder({}, Environment("XDG_CONFIG_HOME"), Environment("HOME"));
  if (folder.empty()) {
    return {};
  }
  return folder + "/" + kFileName;
}

bool LoadLyricsWindowOpen(const std::string& path) {
  if (path.empty()) {
    return false;
  }
  try {
    return ParseLyricsWindowOpen(ReadWholeFile(path));
  } catch (const Error&) {
    return false;
  }
}

void SaveLyricsWindowOpen(const std::string& path, bool open) {
  if (path.empty()) {
    return;
  }
  std::error_code error;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
  try {
    ReplaceFileContent(path, LyricsWindowStateText(open));
  } catch (const Error&) {
    // Kept as it was: see the header.
  }
}

}  // namespace tw
