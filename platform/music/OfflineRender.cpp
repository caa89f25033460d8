#include "platform/music/OfflineRender.h"

#include <algorithm>
#include <cmath>

#include "common/Error.h"
#include "platform/music/Platform.h"

namespace tw {

namespace {

// The tail ends when 100 ms in a row stay below -80 dBFS.
constexpr float kSilentLevel = 1e-4f;
constexpr double kSilentWindowSeconds = 0.1;
// A song longer than this is refused rather than filling the memory.
constexpr double kMaxSongSeconds = 3.0 * 3600.0;

}  // namespace

std::shared_ptr<SynthHost> CreateOfflineSynth(const std::string& soundFont, double sampleRate) {
  return std::make_shared<SynthHost>(SynthHost::Options{SynthHost::Output::Manual, soundFont, sampleRate});
}

float PeakOf(const RenderedAudio& audio, std::size_t from, std::size_t to) {
  float peak = 0.0f;
  to = std::min(to, audio.left.size());
  for (std::size_t i = from; i < to; ++i) {
    peak = std::max({peak, std::fabs(audio.left[i]), std::fabs(audio.right[i])});
  }
  return peak;
}

RenderedAudio RenderSongFile(const std::shared_ptr<SynthHost>& host, const std::string& path,
                             double tailLimitSeconds) {
  const auto root = CreateDirectX7(host);
  const auto performance = root->DirectMusicPerformanceCreate();
  performance->Init(0);
  performance->SetPort(1, 1);
  performance->AddNotificationType(kNotifySegment);
  const auto segment = root->DirectMusicLoaderCreate()->LoadSegment(path);
  segment->SetStandardMidiFile();
  segment->SetStartPoint(0);
  host->WaitReady();
  const auto state = performance->PlaySegment(segment, 0, 0);
  const double rate = host->SampleRate();
  bool ended = false;
  std::size_t endFrame = 0;
  const auto window = static_cast<std::size_t>(kSilentWindowSeconds * rate);
  const auto done = [&](const RenderedAudio& audio) {
    if (!ended) {
      DMUS_NOTIFICATION_PMSG record;
      while (performance->GetNotificationPMSG(record)) {
        if (record.NotificationOption == kSegmentEnded) {
          ended = true;
          endFrame = audio.left.size();
        }
      }
      return false;
    }
    const std::size_t size = audio.left.size();
    if (size >= endFrame + static_cast<std::size_t>(tailLimitSeconds * rate)) {
      return true;
    }
    return size >= endFrame + window && PeakOf(audio, size - window) < kSilentLevel;
  };
  RenderedAudio audio =
      RenderUntil(*host, static_cast<std::int64_t>((kMaxSongSeconds + tailLimitSeconds) * rate), done);
  performance->Stop(segment, state, 0, 0);
  return audio;
}

}  // namespace tw
