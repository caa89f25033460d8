#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/files/OutputFile.h"

namespace tw {

// 16-bit PCM stereo WAV. Samples are in -1..1, rounded to the nearest step
// and held at full scale beyond it.

// The 44 bytes before the samples, for dataBytes of samples.
std::string WavHeader16(std::uint32_t sampleRate, std::uint32_t dataBytes);

// The bytes of a whole WAV file of the two channels (equal length).
std::vector<std::uint8_t> EncodeWav16(const std::vector<float>& left, const std::vector<float>& right,
                                      std::uint32_t sampleRate);

// Writes a WAV file as its samples come, in blocks of fixed size, so that its
// memory stays the same however long the song; the sizes in the header are
// filled in by Finish(), which puts the file in place (OutputFile). A writer
// destroyed before Finish() (a full disk, an error while rendering) removes
// its partial file and leaves a file already there as it was. Failures raise
// tw::Error naming the file.
class WavWriter {
 public:
  WavWriter(const std::string& path, std::uint32_t sampleRate);

  void Write(const float* left, const float* right, std::size_t frames);

  // Writes what is buffered, fills in the sizes and closes the file.
  void Finish();

  std::uint64_t Frames() const noexcept;

  // The partial file while it is written (OutputFile::TemporaryPath()).
  const std::string& TemporaryPath() const noexcept { return file_.TemporaryPath(); }

 private:
  void Flush();

  OutputFile file_;
  std::uint32_t sampleRate_;
  std::string block_;
  std::uint64_t dataBytes_ = 0;
};

}  // namespace tw
