/*
 * Splits a RIFF chunk list into chunks by their 8-byte headers, each holding an id and a
 * little-endian size. Each chunk's Whole and Body are spans into the caller's bytes, so they last
 * only as long as those bytes. A size that runs past the end cuts that chunk, records the damage
 * and ends the walk. HasId and HasType compare four bytes at the chunk's start or at its body's
 * start.
 */
#include "platform/midifile/RiffChunks.h"

#include <algorithm>

namespace tw {

namespace {

constexpr std::size_t kIdSize = 4;
constexpr std::size_t kChunkHeaderSize = 8;  // id, size

constexpr const char* kDamageCut = "un blocco RIFF supera la fine del file";

// This is false when the bytes are shorter than four, so HasType on a short body fails instead of
// reading past it.
bool Matches(std::span<const std::uint8_t> bytes, std::string_view id) noexcept {
  return id.size() == kIdSize && bytes.size() >= kIdSize &&
         std::equal(id.begin(), id.end(), bytes.begin(),
                    [](char c, std::uint8_t b) { return static_cast<std::uint8_t>(c) == b; });
}

std::uint32_t ReadLe32(std::span<const std::uint8_t, 4> p) noexcept {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

}  // namespace

bool RiffChunk::HasId(std::string_view id) const noexcept { return Matches(Whole, id); }

bool RiffChunk::HasType(std::string_view type) const noexcept { return Matches(Body, type); }

RiffChunkList ReadRiffChunks(std::span<const std::uint8_t> list) {
  RiffChunkList out;
  std::size_t pos = 0;
  // pos never exceeds the list's size here, so the unsigned difference cannot wrap.
  while (list.size() - pos >= kChunkHeaderSize) {
    const std::uint32_t size = ReadLe32(list.subspan(pos + kIdSize).first<4>());
    const std::size_t left = list.size() - pos - kChunkHeaderSize;
    RiffChunk chunk;
    // A size of 100 with 40 bytes left gives a 40-byte body marked Cut.
    chunk.Cut = size > left;
    const std::size_t body = chunk.Cut ? left : size;
    chunk.Whole = list.subspan(pos, kChunkHeaderSize + body);
    chunk.Body = chunk.Whole.subspan(kChunkHeaderSize);
    out.Chunks.push_back(chunk);
    if (chunk.Cut) {
      out.Damage = kDamageCut;
      out.DamageOffset = pos;
      break;
    }
    // Chunks start on even offsets: an odd size is followed by one pad byte,
    // which a writer may leave out at the very end.
    pos += kChunkHeaderSize + body + (size & 1u);
    // An odd last chunk with its pad byte left out puts pos one past the end. This check stops the
    // loop before the loop condition would wrap.
    if (pos > list.size()) {
      break;
    }
  }
  return out;
}

bool IsRiffForm(std::span<const std::uint8_t> bytes, std::string_view form) noexcept {
  // Bytes 8..11 hold the form.
  return bytes.size() >= kRiffHeaderSize && Matches(bytes, "RIFF") && Matches(bytes.subspan(8), form);
}

}  // namespace tw
