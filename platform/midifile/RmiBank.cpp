#include "platform/midifile/RmiBank.h"

#include "platform/midifile/RiffChunks.h"
#include "platform/midifile/RmiReader.h"

namespace tw {

namespace {

constexpr std::size_t kTypeSize = 4;  // a LIST's or an embedded RIFF's type
constexpr std::size_t kDbnkSize = 2;
constexpr std::int32_t kDefaultBankOffset = 1;
constexpr std::int32_t kHighestBank = 127;

// The first DBNK chunk of an INFO list's chunks; a DBNK too short to hold a
// number, or one past kHighestBank, gives the default.
std::int32_t BankOffsetOf(std::span<const std::uint8_t> info) {
  for (const RiffChunk& chunk : ReadRiffChunks(info).Chunks) {
    if (!chunk.HasId("DBNK")) {
      continue;
    }
    if (chunk.Body.size() < kDbnkSize) {
      return kDefaultBankOffset;
    }
    const std::int32_t value = chunk.Body[0] | (chunk.Body[1] << 8);
    return value <= kHighestBank ? value : kDefaultBankOffset;
  }
  return kDefaultBankOffset;
}

}  // namespace

std::optional<RmiBank> FindRmiBank(std::span<const std::uint8_t> bytes) {
  if (!IsRmi(bytes)) {
    return std::nullopt;
  }
  std::optional<RmiBank> bank;
  std::int32_t offset = kDefaultBankOffset;
  for (const RiffChunk& chunk : ReadRiffChunks(bytes.subspan(kRiffHeaderSize)).Chunks) {
    if (chunk.HasId("LIST") && chunk.HasType("INFO")) {
      offset = BankOffsetOf(chunk.Body.subspan(kTypeSize));
    } else if (chunk.HasId("RIFF") && !bank && (chunk.HasType("sfbk") || chunk.HasType("DLS "))) {
      RmiBank found;
      found.Kind = chunk.HasType("sfbk") ? RmiBank::Format::SoundFont : RmiBank::Format::Dls;
      // The embedded file as a file of its own: from its "RIFF" header on.
      found.Bytes = chunk.Whole;
      found.Truncated = chunk.Cut;
      bank = found;
    }
  }
  if (bank) {
    bank->BankOffset = offset;
  }
  return bank;
}

}  // namespace tw
