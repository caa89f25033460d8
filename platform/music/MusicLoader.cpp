#include "platform/music/MusicLoader.h"

#include "platform/midifile/SongFile.h"
#include "platform/music/MusicSegment.h"

namespace tw {

std::shared_ptr<DirectMusicSegment> MusicLoader::LoadSegment(const std::string& fileName) {
  return std::make_shared<MusicSegment>(std::make_shared<const SongData>(LoadSongFile(fileName)));
}

}  // namespace tw
