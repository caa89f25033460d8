#include "platform/midifile/RmiBank.h"

#include <cstring>

#include "platform/midifile/RmiReader.h"

namespace tw {

namespace {

constexpr std::size_t kRiffHeaderSize = 12;  // "RIFF", size, form type
constexpr std::size_t kChunkHeaderSize = 8;  // id, size
constexpr std::uint32_t kDbnkSize = 2;
constexpr std::int32_t kDefaultBankOffset = 1;
constexpr std::int32_t kHighestBank = 127;

std::uint32_t ReadLe32(const std::uint8_t* p) noexcept {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

bool HasId(const std::uint8_t* p, const char* id) noexcept { return std::memcmp(p, id, 4) == 0; }

// Calls visit(id pointer, body) for each chunk of a chunk list, until it
// returns false or the list ends; a chunk whose size runs past the end is
// handed over cut, with cut set, and ends the walk.
template <typename Visit>
void WalkChunks(std::span<const std::uint8_t> list, Visit visit) noexcept {
  std::size_t pos = 0;
  while (list.size() - pos >= kChunkHeaderSize) {
    const std::uint8_t* chunk = list.data() + pos;
    const std::uint32_t size = ReadLe32(chunk + 4);
    const std::size_t left = list.size() - pos - kChunkHeaderSize;
    const bool cut = size > left;
    if (!visit(chunk, list.subspan(pos + kChunkHeaderSize, cut ? left : size), cut) || cut) {
      return;
    }
    // Chunks start on even offsets: an odd size is followed by one pad byte.
    pos += kChunkHeaderSize + size + (size & 1u);
    if (pos > list.size()) {
      return;
    }
  }
}

std::int32_t BankOffsetOf(std::span<const std::uint8_t> info) noexcept {
  std::int32_t offset = kDefaultBankOffset;
  WalkChunks(info, [&](const std::uint8_t* id, std::span<const std::uint8_t> body, bool) {
    if (!HasId(id, "DBNK")) {
      return true;
    }
    if (body.size() >= kDbnkSize) {
      const std::int32_t value = body[0] | (body[1] << 8);
      offset = value <= kHighestBank ? value : kDefaultBankOffset;
    }
    return false;
  });
  return offset;
}

}  // namespace

std::optional<RmiBank> FindRmiBank(std::span<const std::uint8_t> bytes) noexcept {
  if (!IsRmi(bytes)) {
    return std::nullopt;
  }
  std::optional<RmiBank> bank;
  std::int32_t offset = kDefaultBankOffset;
  WalkChunks(bytes.subspan(kRiffHeaderSize),
             [&](const std::uint8_t* id, std::span<const std::uint8_t> body, bool cut) {
               if (HasId(id, "LIST") && body.size() >= 4 && HasId(body.data(), "INFO")) {
                 offset = BankOffsetOf(body.subspan(4));
               } else if (HasId(id, "RIFF") && !bank && body.size() >= 4 &&
                          (HasId(body.data(), "sfbk") || HasId(body.data(), "DLS "))) {
                 RmiBank found;
                 found.Kind = HasId(body.data(), "sfbk") ? RmiBank::Format::SoundFont : RmiBank::Format::Dls;
                 // The embedded file as a file of its own: from its "RIFF" header on.
                 found.Bytes = std::span<const std::uint8_t>(id, body.size() + kChunkHeaderSize);
                 found.Truncated = cut;
                 bank = found;
               }
               return true;
             });
  if (bank) {
    bank->BankOffset = offset;
  }
  return bank;
}

}  // namespace tw
