/*
 * Builds a segment from a file read whole: the song is parsed or an error thrown, and a bank found
 * inside the file is copied out with it.
 */
#include "platform/music/MusicLoader.h"

#include <span>

#include "platform/files/FileIo.h"
#include "platform/midifile/RmiBank.h"
#include "platform/midifile/SmfReader.h"
#include "platform/music/MusicSegment.h"

namespace tw {

std::shared_ptr<DirectMusicSegment> MusicLoader::LoadSegment(const std::string& fileName) {
  const std::string file = ReadWholeFile(fileName);
  const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(file.data()), file.size());
  auto data = std::make_shared<const SongData>(ReadSongOrThrow(bytes, fileName));
  std::shared_ptr<const SongBank> bank;
  if (const auto found = FindRmiBank(bytes)) {
    // The copy stands on its own, so the segment keeps its bank after file, a local, is gone when
    // this returns.
    auto copy = std::make_shared<SongBank>();
    copy->Dls = found->Kind == RmiBank::Format::Dls;
    copy->Bytes.assign(found->Bytes.begin(), found->Bytes.end());
    copy->BankOffset = found->BankOffset;
    copy->Truncated = found->Truncated;
    bank = std::move(copy);
  }
  return std::make_shared<MusicSegment>(std::move(data), std::move(bank));
}

}  // namespace tw
