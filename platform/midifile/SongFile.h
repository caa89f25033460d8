#pragma once

#include <string>

#include "platform/midifile/Song.h"

namespace tw {

// Reads the music file at path afresh from disk and parses it (see ReadSong).
// Throws tw::Error: the file layer's errors (platform/files/FileErrors.h) when
// it cannot be read, and the reader's refusal, naming the path, when it holds
// no music.
Song LoadSongFile(const std::string& path);

}  // namespace tw
