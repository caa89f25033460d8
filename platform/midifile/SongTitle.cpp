/*
 * Finds a song's title in the first track-name event of track 0, trimmed and decoded with the
 * song's shared decoder, and reaches it from raw bytes or a file path by reading the song first;
 * every failure gives no title.
 */
#include "platform/midifile/SongTitle.h"

#include <string_view>

#include "common/Error.h"
#include "common/MidiBytes.h"
#include "platform/files/FileIo.h"
#include "platform/midifile/SmfReader.h"
#include "platform/midifile/SongText.h"

namespace tw {

namespace {

// Fixed-size name fields come padded with NULs or blanks.
constexpr std::string_view kPadding(" \t\r\n\0", 5);

}  // namespace

std::optional<std::string> SongTitle(const Song& song) {
  for (const SongEvent& e : song.Events) {
    if (e.Kind != SongEventKind::Text || song.TrackOf(e) != 0 || song.MetaTypeOf(e) != kMetaTrackName) {
      continue;
    }
    std::string_view text = song.TextOf(e);
    const std::size_t first = text.find_first_not_of(kPadding);
    // A name made only of padding ends the search at once: later track-name events are not looked
    // at.
    if (first == std::string_view::npos) {
      return std::nullopt;
    }
    // Example: "\0 Song \0" gives first 2 and last 5, so the substring is "Song".
    text = text.substr(first, text.find_last_not_of(kPadding) - first + 1);
    return SongTextDecoder(song).Decode(text);
  }
  return std::nullopt;
}

std::optional<std::string> SongTitle(std::span<const std::uint8_t> bytes) {
  const SongOrError song = ReadSong(bytes, std::string());
  if (const Song* read = std::get_if<Song>(&song)) {
    return SongTitle(*read);
  }
  return std::nullopt;
}

std::optional<std::string> SongTitleOfFile(const std::string& path) {
  // The file layer bounds the size as the player's own reading does.
  std::string bytes;
  try {
    bytes = ReadWholeFile(path);
  } catch (const Error&) {
    return std::nullopt;
  }
  return SongTitle(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

}  // namespace tw
