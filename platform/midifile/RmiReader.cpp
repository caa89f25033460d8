#include "platform/midifile/RmiReader.h"

#include <cstring>

namespace tw {

namespace {

constexpr std::size_t kRiffHeaderSize = 12;  // "RIFF", size, form type
constexpr std::size_t kChunkHeaderSize = 8;  // id, size

std::uint32_t ReadLe32(const std::uint8_t* p) noexcept {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

bool HasId(const std::uint8_t* p, const char* id) noexcept { return std::memcmp(p, id, 4) == 0; }

}  // namespace

bool IsRmi(std::span<const std::uint8_t> bytes) noexcept {
  return bytes.size() >= kRiffHeaderSize && HasId(bytes.data(), "RIFF") && HasId(bytes.data() + 8, "RMID");
}

std::optional<std::span<const std::uint8_t>> FindRmiData(std::span<const std::uint8_t> bytes) noexcept {
  if (!IsRmi(bytes)) {
    return std::nullopt;
  }
  // The RIFF size is not used: writers get it wrong both ways, and the chunks
  // themselves say where the data lies.
  const std::size_t end = bytes.size();
  std::size_t pos = kRiffHeaderSize;
  while (end - pos >= kChunkHeaderSize) {
    const std::uint8_t* chunk = bytes.data() + pos;
    const std::uint32_t size = ReadLe32(chunk + 4);
    const std::size_t left = end - pos - kChunkHeaderSize;
    if (HasId(chunk, "data")) {
      return bytes.subspan(pos + kChunkHeaderSize, size < left ? size : left);
    }
    if (size >= left) {
      break;
    }
    // Chunks start on even offsets: an odd size is followed by one pad byte.
    pos += kChunkHeaderSize + size + (size & 1u);
    if (pos > end) {
      break;
    }
  }
  return std::nullopt;
}

}  // namespace tw
