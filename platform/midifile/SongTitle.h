#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/midifile/Song.h"

namespace tw {

// The song's own name: the text of the first sequence/track name meta event
// (0xFF 0x03) of the first track chunk, trimmed of blanks and NULs, decoded
// in the encoding of all the song's texts (SongTextDecoder). Nothing
// when the first track names nothing, or names it only after damage that
// cuts the track: a title is a nicety, never a reason to refuse a song.
std::optional<std::string> SongTitle(const Song& song);

// The same for a standard MIDI file or an RMI file's bytes, read by the
// file reader (ReadSong). A file the reader refuses has no title: it never
// plays, and whatever shows it names it by its file's name.
std::optional<std::string> SongTitle(std::span<const std::uint8_t> bytes);

// The same for the file at path; nothing when it cannot be read.
std::optional<std::string> SongTitleOfFile(const std::string& path);

}  // namespace tw
