#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace tw {

// The song's own name: the text of the first sequence/track name meta event
// (0xFF 0x03) of the first track chunk, trimmed of blanks and NULs. A standard
// MIDI file or an RMI file, recognised by content. Nothing when the first
// track names nothing, or when the bytes are no MIDI file or are damaged
// before the name: a title is a nicety, never a reason to refuse a song.
// The text is UTF-8: bytes that are not valid UTF-8 are read as Latin-1,
// which is what files of the older tools hold.
std::optional<std::string> SongTitle(std::span<const std::uint8_t> bytes);

// The same for the file at path; nothing when it cannot be read.
std::optional<std::string> SongTitleOfFile(const std::string& path);

}  // namespace tw
