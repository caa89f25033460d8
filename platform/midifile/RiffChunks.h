#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace tw {

// One chunk of a RIFF chunk list.
struct RiffChunk {
  // The chunk from its id on, header included; cut at the end of the bytes
  // when its size says more.
  std::span<const std::uint8_t> Whole;
  // Its contents after the eight bytes of id and size, cut likewise.
  std::span<const std::uint8_t> Body;
  // Its size runs past the end of the bytes.
  bool Cut = false;

  // The chunk's id is these four characters ("data", "LIST").
  bool HasId(std::string_view id) const noexcept;
  // A RIFF or LIST chunk whose body starts with this type ("sfbk", "INFO").
  bool HasType(std::string_view type) const noexcept;
};

// A chunk list as read: its chunks in order and, when a chunk's size runs
// past the end, that damage and where the chunk starts (from the list's
// start). A cut chunk is the last one, handed over with what there is of it.
struct RiffChunkList {
  std::vector<RiffChunk> Chunks;
  const char* Damage = nullptr;
  std::size_t DamageOffset = 0;
};

// The chunks of a chunk list (a RIFF file's after its 12-byte header, or a
// LIST chunk's after its type). Every size is checked against the bytes
// left before anything is taken from it. A chunk of odd size is followed by
// one pad byte; fewer bytes after the last chunk than a chunk header holds
// are no chunk and are left.
RiffChunkList ReadRiffChunks(std::span<const std::uint8_t> list);

// Bytes of a RIFF file of this form start as "RIFF", a size and the form.
inline constexpr std::size_t kRiffHeaderSize = 12;
bool IsRiffForm(std::span<const std::uint8_t> bytes, std::string_view form) noexcept;

}  // namespace tw
