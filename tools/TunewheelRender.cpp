// tunewheel-render [--soundfont PATH] [--level DB] IN OUT.wav: plays a music
// file through the player's own sequencer and synthesizer on a manual sample
// clock and writes it as a WAV file (44.1 kHz, 16-bit, stereo), until the
// song's end and its release tail. DB is the master level, as the player's
// volume knob sets it (0, the default, is the synthesizer's own level; the
// knob runs from -25 to +10). The file is written as the song is rendered, so
// memory does not grow with the song's length.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

#include "common/Error.h"
#include "platform/music/OfflineRender.h"
#include "platform/music/WavFile.h"

namespace {

constexpr double kSampleRate = 44100.0;
// Far beyond the knob's range either way, within what the engine's level holds.
constexpr double kMaxLevelDb = 100.0;

int Usage() {
  std::fprintf(stderr, "usage: tunewheel-render [--soundfont PATH] [--level DB] IN OUT.wav\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string soundFont;
  double level = 0.0;
  std::string files[2];
  int fileCount = 0;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--soundfont") == 0) {
      if (++i == argc) {
        return Usage();
      }
      soundFont = argv[i];
    } else if (std::strcmp(argv[i], "--level") == 0) {
      char* end = nullptr;
      if (++i == argc || (level = std::strtod(argv[i], &end), *end != '\0') ||
          !(std::fabs(level) <= kMaxLevelDb)) {
        return Usage();
      }
    } else if (fileCount < 2) {
      files[fileCount++] = argv[i];
    } else {
      return Usage();
    }
  }
  if (fileCount != 2) {
    return Usage();
  }
  try {
    // The output is opened first, so that an unwritable one is reported
    // before the song is rendered; a failure later removes the partial file.
    tw::WavWriter wav(files[1], static_cast<std::uint32_t>(kSampleRate));
    const auto host = tw::CreateOfflineSynth(soundFont, kSampleRate);
    tw::RenderSongFileTo(
        host, files[0],
        [&wav](const float* left, const float* right, int frames) {
          wav.Write(left, right, static_cast<std::size_t>(frames));
        },
        5.0, static_cast<std::int32_t>(std::lround(level * 100.0)));
    wav.Finish();
  } catch (const tw::Error& e) {
    std::fprintf(stderr, "tunewheel-render: %s\n", e.Description().c_str());
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tunewheel-render: %s\n", e.what());
    return 1;
  }
  return 0;
}
