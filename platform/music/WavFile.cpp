/*
 * Produces 16-bit stereo PCM WAV data, either as a whole file in memory (EncodeWav16) or streamed
 * to disk by WavWriter. Both build the same 44-byte little-endian header with WavHeader16 and
 * convert samples through ToPcm. WavWriter appends a header with zero sizes and buffers frames in
 * 64 KiB blocks that Flush appends to the OutputFile. Finish flushes the rest, rewrites the header
 * at offset 0 with the real size and commits; Write may come any number of times before that one
 * Finish.
 */
#include "platform/music/WavFile.h"

#include <algorithm>
#include <cmath>

#include "common/Error.h"

namespace tw {

namespace {

constexpr std::uint16_t kChannels = 2;
constexpr std::uint16_t kBitsPerSample = 16;
constexpr std::uint16_t kFormatPcm = 1;
// Four bytes per frame: two channels of two bytes.
constexpr std::uint16_t kBlockAlign = kChannels * kBitsPerSample / 8;
constexpr std::size_t kHeaderBytes = 44;
// The sizes in the header are 32-bit, counted from byte 8.
constexpr std::uint64_t kMaxDataBytes = 0xFFFFFFFFull - (kHeaderBytes - 8);
// The samples go to the disk in blocks of this size.
constexpr std::size_t kBlockBytes = std::size_t{64} << 10;

// Little-endian, low byte first, as RIFF stores its numbers.
void Put16(std::string& out, std::uint32_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>((v >> 8) & 0xFF));
}
void Put32(std::string& out, std::uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

// Scaled by 32767, so -1 gives -32767 and 1 gives 32767; values beyond the range are held at the
// limits before rounding.
std::int16_t ToPcm(float x) {
  const float clamped = std::clamp(x, -1.0f, 1.0f);
  return static_cast<std::int16_t>(std::lrint(clamped * 32767.0f));
}

void PutFrames(std::string& out, const float* left, const float* right, std::size_t frames) {
  for (std::size_t i = 0; i < frames; ++i) {
    Put16(out, static_cast<std::uint16_t>(ToPcm(left[i])));
    Put16(out, static_cast<std::uint16_t>(ToPcm(right[i])));
  }
}

}  // namespace

std::string WavHeader16(std::uint32_t sampleRate, std::uint32_t dataBytes) {
  std::string out = "RIFF";
  Put32(out, static_cast<std::uint32_t>(kHeaderBytes - 8 + dataBytes));
  out += "WAVEfmt ";
  Put32(out, 16);
  Put16(out, kFormatPcm);
  Put16(out, kChannels);
  Put32(out, sampleRate);
  // Byte rate: at 44100 Hz, 44100 × 4 = 176400 bytes a second.
  Put32(out, sampleRate * kBlockAlign);
  Put16(out, kBlockAlign);
  Put16(out, kBitsPerSample);
  out += "data";
  Put32(out, dataBytes);
  return out;
}

std::vector<std::uint8_t> EncodeWav16(const std::vector<float>& left, const std::vector<float>& right,
                                      std::uint32_t sampleRate) {
  const std::size_t frames = std::min(left.size(), right.size());
  const std::uint64_t dataBytes = static_cast<std::uint64_t>(frames) * kBlockAlign;
  // frames × 4 must leave room for the 36 header bytes that the RIFF size field also counts.
  if (dataBytes > kMaxDataBytes) {
    RaiseOverflow();
  }
  std::string out = WavHeader16(sampleRate, static_cast<std::uint32_t>(dataBytes));
  out.reserve(kHeaderBytes + static_cast<std::size_t>(dataBytes));
  PutFrames(out, left.data(), right.data(), frames);
  return std::vector<std::uint8_t>(out.begin(), out.end());
}

WavWriter::WavWriter(const std::string& path, std::uint32_t sampleRate)
    : file_(path), sampleRate_(sampleRate) {
  // A header of size 0 until the sizes are known.
  file_.Append(WavHeader16(sampleRate_, 0));
  block_.reserve(kBlockBytes);
}

void WavWriter::Write(const float* left, const float* right, std::size_t frames) {
  const std::size_t framesPerBlock = kBlockBytes / kBlockAlign;
  while (frames > 0) {
    // block_ only grows by whole 4-byte frames, so it reaches kBlockBytes exactly (16384 frames)
    // and the division leaves no rest.
    const std::size_t room = framesPerBlock - block_.size() / kBlockAlign;
    const std::size_t n = std::min(frames, room);
    // Checked before each piece is buffered, counting flushed, buffered and incoming bytes; pieces
    // of the same call buffered before a throw stay.
    if (dataBytes_ + block_.size() + n * kBlockAlign > kMaxDataBytes) {
      throw Error(kErrOverflow,
                  "Il file " + file_.Path() + " supererebbe la lunghezza massima di un file WAV.");
    }
    PutFrames(block_, left, right, n);
    left += n;
    right += n;
    frames -= n;
    if (block_.size() == kBlockBytes) {
      Flush();
    }
  }
}

void WavWriter::Finish() {
  Flush();
  // The cast keeps every byte, because Write never lets the total pass kMaxDataBytes.
  file_.WriteAt(0, WavHeader16(sampleRate_, static_cast<std::uint32_t>(dataBytes_)));
  file_.Commit();
}

// Includes frames still buffered, not yet appended to the file.
std::uint64_t WavWriter::Frames() const noexcept { return (dataBytes_ + block_.size()) / kBlockAlign; }

void WavWriter::Flush() {
  file_.Append(block_);
  dataBytes_ += block_.size();
  block_.clear();
}

}  // namespace tw
