#pragma once

#include <string>
#include <string_view>

namespace tw {

// Whether the lyrics window is open, kept across runs in a small file of its
// own in the player's per-user configuration folder
// ("<configHome>/tunewheel/lyrics-window.ini", see ChooseSettingsFolder):
// the settings file keeps the window's own records only, and other choices
// sit beside it in files of their own. The file holds one line, "Open=1" or
// "Open=0".

// What the file's bytes say; anything but "Open=1" (a missing, empty or
// damaged file) is a closed window, as at the first run.
bool ParseLyricsWindowOpen(std::string_view bytes);
std::string LyricsWindowStateText(bool open);

// The file for this process; empty when no configuration folder is known.
std::string LyricsWindowStatePath();

// Reading and writing it: a file that cannot be read is a closed window; one
// that cannot be written is left as it was, quietly (the choice is a comfort,
// never worth a message).
bool LoadLyricsWindowOpen(const std::string& path);
void SaveLyricsWindowOpen(const std::string& path, bool open);

}  // namespace tw
