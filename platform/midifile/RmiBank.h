#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace tw {

// The sound bank an RMI file may carry beside its song: a whole SoundFont
// (RIFF form "sfbk") or DLS bank (RIFF form "DLS "), as a RIFF chunk of the
// RMID file, and the bank offset its INFO list gives ("DBNK", two bytes,
// little-endian): the song reaches the bank's bank b at bank b + offset.
struct RmiBank {
  enum class Format : std::uint8_t { SoundFont, Dls };
  Format Kind = Format::SoundFont;
  // The whole embedded RIFF file, its "RIFF" header included, cut at the end
  // of the bytes when its size says more.
  std::span<const std::uint8_t> Bytes;
  // 1 when the file gives none; values past 127 (no bank select reaches
  // them) count as none too.
  std::int32_t BankOffset = 1;
  // The embedded file's size runs past the end of the RMI file.
  bool Truncated = false;
};

// The first embedded bank of an RMI file; nothing for any other bytes or an
// RMI file without one. Each chunk's length is checked against the bytes
// left; nothing is read past them.
std::optional<RmiBank> FindRmiBank(std::span<const std::uint8_t> bytes);

}  // namespace tw
