#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tw {

// The bytes of a 16-bit PCM stereo WAV file of the two channels (equal
// length), samples in -1..1 rounded to the nearest step and held at full
// scale beyond it.
std::vector<std::uint8_t> EncodeWav16(const std::vector<float>& left, const std::vector<float>& right,
                                      std::uint32_t sampleRate);

// Writes them to path; throws tw::Error naming the path.
void WriteWav16(const std::string& path, const std::vector<float>& left, const std::vector<float>& right,
                std::uint32_t sampleRate);

}  // namespace tw
