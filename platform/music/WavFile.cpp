#include "platform/music/WavFile.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <memory>

#include "common/Error.h"

namespace tw {

namespace {

constexpr std::uint16_t kChannels = 2;
constexpr std::uint16_t kBitsPerSample = 16;
constexpr std::uint16_t kFormatPcm = 1;

void Put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v & 0xFF));
  out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}
void PutTag(std::vector<std::uint8_t>& out, const char* tag) {
  out.insert(out.end(), tag, tag + 4);
}

std::int16_t ToPcm(float x) {
  const float clamped = std::clamp(x, -1.0f, 1.0f);
  return static_cast<std::int16_t>(std::lrint(clamped * 32767.0f));
}

struct FileCloser {
  void operator()(std::FILE* f) const noexcept { std::fclose(f); }
};

}  // namespace

std::vector<std::uint8_t> EncodeWav16(const std::vector<float>& left, const std::vector<float>& right,
                                      std::uint32_t sampleRate) {
  const std::size_t frames = std::min(left.size(), right.size());
  const std::uint64_t dataBytes = static_cast<std::uint64_t>(frames) * kChannels * (kBitsPerSample / 8);
  if (dataBytes > 0xFFFFFFFFull - 36) {
    RaiseOverflow();
  }
  const std::uint16_t blockAlign = kChannels * kBitsPerSample / 8;
  std::vector<std::uint8_t> out;
  out.reserve(44 + static_cast<std::size_t>(dataBytes));
  PutTag(out, "RIFF");
  Put32(out, static_cast<std::uint32_t>(36 + dataBytes));
  PutTag(out, "WAVE");
  PutTag(out, "fmt ");
  Put32(out, 16);
  Put16(out, kFormatPcm);
  Put16(out, kChannels);
  Put32(out, sampleRate);
  Put32(out, sampleRate * blockAlign);
  Put16(out, blockAlign);
  Put16(out, kBitsPerSample);
  PutTag(out, "data");
  Put32(out, static_cast<std::uint32_t>(dataBytes));
  for (std::size_t i = 0; i < frames; ++i) {
    Put16(out, static_cast<std::uint16_t>(ToPcm(left[i])));
    Put16(out, static_cast<std::uint16_t>(ToPcm(right[i])));
  }
  return out;
}

void WriteWav16(const std::string& path, const std::vector<float>& left, const std::vector<float>& right,
                std::uint32_t sampleRate) {
  const std::vector<std::uint8_t> bytes = EncodeWav16(left, right, sampleRate);
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
  if (!file) {
    RaiseFileError(errno == EACCES   ? kErrPermissionDenied
                   : errno == ENOENT ? kErrPathNotFound
                                     : kErrDeviceIo,
                   path);
  }
  if (std::fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size() ||
      std::fflush(file.get()) != 0) {
    RaiseFileError(errno == ENOSPC ? kErrDiskFull : kErrDeviceIo, path);
  }
  if (std::fclose(file.release()) != 0) {
    RaiseFileError(kErrDeviceIo, path);
  }
}

}  // namespace tw
