#include "platform/midifile/RmiReader.h"

#include "platform/midifile/RiffChunks.h"

namespace tw {

bool IsRmi(std::span<const std::uint8_t> bytes) noexcept { return IsRiffForm(bytes, "RMID"); }

std::optional<std::span<const std::uint8_t>> FindRmiData(std::span<const std::uint8_t> bytes) {
  if (!IsRmi(bytes)) {
    return std::nullopt;
  }
  // The RIFF size is not used: writers get it wrong both ways, and the chunks
  // themselves say where the data lies.
  for (const RiffChunk& chunk : ReadRiffChunks(bytes.subspan(kRiffHeaderSize)).Chunks) {
    if (chunk.HasId("data")) {
      return chunk.Body;
    }
  }
  return std::nullopt;
}

}  // namespace tw
