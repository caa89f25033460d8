/*
 * Renders a music file offline through the same root, loader, segment and performance objects the
 * engine uses, on a synthesizer whose clock moves only when Render is called. RenderSongFileTo
 * starts the song, renders fixed blocks and reads the performance's notifications between them
 * until the segment's end appears. It then stops once the tail has stayed quiet for a window or
 * the tail limit passes. RenderSongFile gathers the blocks in memory, and PeakOf measures them.
 */
#include "platform/music/OfflineRender.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "common/Error.h"
#include "platform/music/Platform.h"

namespace tw {

namespace {

// The tail ends when 100 ms in a row stay below -80 dBFS.
constexpr float kSilentLevel = 1e-4f;
constexpr double kSilentWindowSeconds = 0.1;
// Rendering stops here whatever the song says, so that a damaged file cannot
// keep it going for ever.
constexpr double kMaxSongSeconds = 3.0 * 3600.0;
constexpr int kBlockFrames = 1024;

}  // namespace

std::shared_ptr<SynthHost> CreateOfflineSynth(const std::string& soundFont, double sampleRate) {
  return std::make_shared<SynthHost>(SynthHost::Options{SynthHost::Output::Manual, soundFont, sampleRate});
}

// to is clamped to left's length, so the default SIZE_MAX means the end; a from at or past to
// gives 0.
float PeakOf(const RenderedAudio& audio, std::size_t from, std::size_t to) {
  float peak = 0.0f;
  to = std::min(to, audio.left.size());
  for (std::size_t i = from; i < to; ++i) {
    peak = std::max({peak, std::fabs(audio.left[i]), std::fabs(audio.right[i])});
  }
  return peak;
}

void RenderSongFileTo(const std::shared_ptr<SynthHost>& host, const std::string& path, const AudioSink& sink,
                      double tailLimitSeconds, std::int32_t levelHundredthsDb, const WarningSink& warn) {
  const auto root = CreateDirectX7(host);
  const auto performance = root->DirectMusicPerformanceCreate();
  performance->Init(0);
  performance->SetPort(1, 1);
  performance->AddNotificationType(kNotifySegment);
  performance->SetMasterVolume(levelHundredthsDb);
  const auto segment = root->DirectMusicLoaderCreate()->LoadSegment(path);
  segment->SetStandardMidiFile();
  segment->SetStartPoint(0);
  host->WaitReady();
  const auto state = performance->PlaySegment(segment, 0, 0);
  if (const std::string warning = segment->GetBankWarning(); !warning.empty() && warn) {
    warn(warning);
  }

  const double rate = host->SampleRate();
  // At 44100 Hz the window is 4410 frames, a 5 s tail limit is 220500 frames, and maxFrames is
  // (10800 + 5) * 44100.
  const auto window = static_cast<std::int64_t>(kSilentWindowSeconds * rate);
  const auto tailLimit = static_cast<std::int64_t>(tailLimitSeconds * rate);
  const auto maxFrames = static_cast<std::int64_t>((kMaxSongSeconds + tailLimitSeconds) * rate);
  bool ended = false;
  std::int64_t endFrame = 0;
  std::int64_t rendered = 0;
  // Frames in a row, up to the last one rendered, below the silent level: the
  // tail has died away when the last window of them all are.
  std::int64_t quietRun = 0;
  // Before the end arrives, each call drains the notification queue and returns false. endFrame is
  // the count rendered when the end was read, so it may trail the true end by up to one block.
  // After that, done is true at the tail limit, or once a window has passed since the end and the
  // last window frames were all quiet.
  const auto done = [&] {
    if (!ended) {
      DMUS_NOTIFICATION_PMSG record;
      while (performance->GetNotificationPMSG(record)) {
        if (record.NotificationOption == kSegmentEnded) {
          ended = true;
          endFrame = rendered;
        }
      }
      return false;
    }
    if (rendered >= endFrame + tailLimit) {
      return true;
    }
    return rendered >= endFrame + window && quietRun >= window;
  };
  std::vector<float> left(kBlockFrames);
  std::vector<float> right(kBlockFrames);
  while (rendered < maxFrames && !done()) {
    // The last block is shortened so that rendering lands exactly on maxFrames.
    const int n = static_cast<int>(std::min<std::int64_t>(kBlockFrames, maxFrames - rendered));
    host->Render(left.data(), right.data(), n);
    for (int i = 0; i < n; ++i) {
      const bool quiet = std::fabs(left[static_cast<std::size_t>(i)]) < kSilentLevel &&
                         std::fabs(right[static_cast<std::size_t>(i)]) < kSilentLevel;
      // Any loud sample in either channel resets the run, and the run carries across blocks.
      quietRun = quiet ? quietRun + 1 : 0;
    }
    sink(left.data(), right.data(), n);
    rendered += n;
  }
  performance->Stop(segment, state, 0, 0);
}

RenderedAudio RenderSongFile(const std::shared_ptr<SynthHost>& host, const std::string& path,
                             double tailLimitSeconds) {
  RenderedAudio audio;
  audio.sampleRate = host->SampleRate();
  // No level or warning sink is passed, so the master level is 0 and bank warnings are dropped.
  RenderSongFileTo(
      host, path,
      [&audio](const float* left, const float* right, int frames) {
        audio.left.insert(audio.left.end(), left, left + frames);
        audio.right.insert(audio.right.end(), right, right + frames);
      },
      tailLimitSeconds);
  return audio;
}

}  // namespace tw
