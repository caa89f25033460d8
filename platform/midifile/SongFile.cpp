/*
 * Reads a file's whole contents and parses them as a song, throwing the reader's error with the
 * path.
 */
#include "platform/midifile/SongFile.h"

#include <span>

#include "platform/files/FileIo.h"
#include "platform/midifile/SmfReader.h"

namespace tw {

Song LoadSongFile(const std::string& path) {
  const std::string bytes = ReadWholeFile(path);
  return ReadSongOrThrow(
      std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), path);
}

}  // namespace tw
