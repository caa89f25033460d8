#pragma once

#include <cstdint>
#include <string>

#include "platform/music/Song.h"

namespace tw {

// Files larger than this are refused before anything is read: no MIDI file
// comes near it, and it keeps memory bounded whatever a file holds.
inline constexpr std::int64_t kMaxSongFileBytes = std::int64_t{256} << 20;

// Reads the music file at path afresh from disk and parses it (see ReadSong).
// Throws tw::Error: the file errors of common/Error.h when it cannot be
// read, and the reader's refusal, naming the path, when it holds no music.
Song LoadSongFile(const std::string& path);

}  // namespace tw
