// tunewheel-render [--soundfont PATH] IN OUT.wav: plays a music file through
// the player's own sequencer and synthesizer on a manual sample clock and
// writes it as a WAV file (44.1 kHz, 16-bit, stereo), until the song's end
// and its release tail. The file is written as the song is rendered, so
// memory does not grow with the song's length.

#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "common/Error.h"
#include "platform/music/OfflineRender.h"
#include "platform/music/WavFile.h"

namespace {

constexpr double kSampleRate = 44100.0;
// How long the release tail may ring after the song's end.
constexpr double kTailLimitSeconds = 5.0;

int Usage() {
  std::fprintf(stderr, "usage: tunewheel-render [--soundfont PATH] IN OUT.wav\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string soundFont;
  std::string files[2];
  int fileCount = 0;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--soundfont") == 0) {
      if (++i == argc) {
        return Usage();
      }
      soundFont = argv[i];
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
        kTailLimitSeconds,
        // The song still renders, with the usual instruments: said, not failed.
        [](const std::string& warning) { std::fprintf(stderr, "tunewheel-render: %s\n", warning.c_str()); });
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
