#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/music/SynthHost.h"

namespace tw {

// Stereo audio rendered in memory.
struct RenderedAudio {
  std::vector<float> left;
  std::vector<float> right;
  double sampleRate = 44100.0;
};

// A synthesizer on a manual sample clock: every frame is rendered on request,
// so the same song renders to the same samples every time. soundFont empty
// means the usual search.
std::shared_ptr<SynthHost> CreateOfflineSynth(const std::string& soundFont, double sampleRate = 44100.0);

// Renders host's frames into audio until done() says so or maxFrames are
// reached, in blocks of blockFrames.
template <typename Done>
RenderedAudio RenderUntil(SynthHost& host, std::int64_t maxFrames, Done done, int blockFrames = 1024);

// Receives rendered frames block by block, in order.
using AudioSink = std::function<void(const float* left, const float* right, int frames)>;

// Plays the music file from its start (tick 0) through the whole performance
// path (loader, segment, performance) on host, until the song's end and then
// its release tail: until the sound has died away (or tailLimitSeconds
// passed). Each block goes to sink as soon as it is rendered and nothing is
// kept, so memory stays the same however long the song; an exception from
// sink ends the rendering. levelHundredthsDb is the performance's master
// level, as the engine sets it.
// warn receives, before the first block, why the song plays without the
// sound bank its file carries (see DirectMusicSegment::GetBankWarning).
using WarningSink = std::function<void(const std::string& warning)>;
void RenderSongFileTo(const std::shared_ptr<SynthHost>& host, const std::string& path, const AudioSink& sink,
                      double tailLimitSeconds = 5.0, std::int32_t levelHundredthsDb = 0,
                      const WarningSink& warn = {});

// The same, collected in memory.
RenderedAudio RenderSongFile(const std::shared_ptr<SynthHost>& host, const std::string& path,
                             double tailLimitSeconds = 5.0);

// The loudest sample of either channel, as a magnitude.
float PeakOf(const RenderedAudio& audio, std::size_t from = 0, std::size_t to = SIZE_MAX);

template <typename Done>
RenderedAudio RenderUntil(SynthHost& host, std::int64_t maxFrames, Done done, int blockFrames) {
  RenderedAudio audio;
  audio.sampleRate = host.SampleRate();
  std::vector<float> l(static_cast<std::size_t>(blockFrames)), r(static_cast<std::size_t>(blockFrames));
  std::int64_t rendered = 0;
  while (rendered < maxFrames && !done(audio)) {
    const int n = static_cast<int>(std::min<std::int64_t>(blockFrames, maxFrames - rendered));
    host.Render(l.data(), r.data(), n);
    audio.left.insert(audio.left.end(), l.begin(), l.begin() + n);
    audio.right.insert(audio.right.end(), r.begin(), r.begin() + n);
    rendered += n;
  }
  return audio;
}

}  // namespace tw
