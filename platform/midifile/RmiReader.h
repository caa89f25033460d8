#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace tw {

// True when the bytes start as a RIFF file of form RMID.
bool IsRmi(std::span<const std::uint8_t> bytes) noexcept;

// The standard MIDI file an RMI file holds: the contents of its "data" chunk,
// wherever it stands among the other chunks (INFO lists, DISP, sound banks).
// A data chunk whose size runs past the end is cut at the end of the bytes.
// Nothing when the file has no data chunk.
std::optional<std::span<const std::uint8_t>> FindRmiData(std::span<const std::uint8_t> bytes);

}  // namespace tw
