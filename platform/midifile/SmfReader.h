#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <variant>

#include "common/Error.h"
#include "platform/midifile/Song.h"

namespace tw {

// The song, or why the bytes are none.
using SongOrError = std::variant<Song, Error>;

// Reads a standard MIDI file (formats 0, 1 and 2) or an RMI file (RIFF form
// RMID) from its bytes, recognised by content whatever the file's name.
// displayName is used only in error texts ("<name> non è un file musicale"),
// decoded as names are shown (DecodeFileName).
// Damage inside a track cuts that track at the damage and counts a warning;
// the error comes only when nothing playable is left.
SongOrError ReadSong(std::span<const std::uint8_t> bytes, const std::string& displayName);

// The same, throwing the error.
Song ReadSongOrThrow(std::span<const std::uint8_t> bytes, const std::string& displayName);

}  // namespace tw
