/*
 * Helpers for the music tests: the test SoundFont and sample rate, a temporary folder for
 * generated files, and OfflineRig, which builds a DirectX7 root and a performance over its own
 * offline synthesizer. A test turns events into a segment with Load, starts it with Play, grows
 * the rig's audio with RenderTo, and then measures it with Peak, Rms or FirstAbove. Notifications
 * drains the performance's queue in arrival order.
 */
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/MusicPlatform.h"
#include "platform/music/OfflineRender.h"
#include "platform/music/Platform.h"
#include "platform/music/SynthHost.h"
#include "support/TestSmf.h"

namespace tw::test {

inline constexpr const char* kTestSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";
inline constexpr double kRate = 44100.0;
// At 120 bpm a quarter note (768 ticks) lasts 22050 frames.
inline constexpr double kFramesPerTickAt120 = 22050.0 / 768.0;

// A folder of its own for one test's files, removed afterwards.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tw-music-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
  }
  ~TempFolder() { std::filesystem::remove_all(path_); }
  std::string Write(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
    const std::string file = path_ + "/" + name;
    // The unnamed stream is destroyed at the end of this statement, which closes the file before
    // its path is returned and loaded.
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return file;
  }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// A performance on its own offline synthesizer, and the audio it has made.
struct OfflineRig {
  // host is declared before root, and members initialize in declaration order, so host already
  // exists when root is built from it.
  OfflineRig() : host(CreateOfflineSynth(kTestSoundFont, kRate)), root(CreateDirectX7(host)) {
    performance = root->DirectMusicPerformanceCreate();
    performance->Init(0);
    performance->SetPort(1, 1);
    // Segment notifications are turned on here so that Notifications has something to read.
    performance->AddNotificationType(kNotifySegment);
  }

  std::shared_ptr<DirectMusicSegment> Load(const std::vector<TestEvent>& events, std::int32_t endTick = 0) {
    return root->DirectMusicLoaderCreate()->LoadSegment(
        folder.Write("song" + std::to_string(++files) + ".mid", MakeSmf(events, endTick)));
  }
  std::shared_ptr<DirectMusicSegmentState> Play(const std::shared_ptr<DirectMusicSegment>& segment,
                                                std::int32_t startPoint = 0) {
    // The start point is set again on every call, so replaying a segment never reuses an earlier
    // call's point.
    segment->SetStartPoint(startPoint);
    return performance->PlaySegment(segment, 0, 0);
  }
  // Renders until the audio holds that many seconds in all.
  void RenderTo(double seconds) {
    const auto total = static_cast<std::size_t>(seconds * kRate);
    // Only the missing frames are rendered. With 22050 frames held, RenderTo(1.0) adds 22050 more,
    // and RenderTo(0.3) adds none.
    if (total <= audio.left.size()) {
      return;
    }
    RenderedAudio more = RenderUntil(
        *host, static_cast<std::int64_t>(total - audio.left.size()),
        [](const RenderedAudio&) { return false; }, 256);
    audio.left.insert(audio.left.end(), more.left.begin(), more.left.end());
    audio.right.insert(audio.right.end(), more.right.begin(), more.right.end());
  }
  std::vector<std::int32_t> Notifications() {
    std::vector<std::int32_t> options;
    DMUS_NOTIFICATION_PMSG record;
    while (performance->GetNotificationPMSG(record)) {
      options.push_back(record.NotificationOption);
    }
    return options;
  }
  float Peak(double fromSeconds, double toSeconds) const {
    return PeakOf(audio, static_cast<std::size_t>(fromSeconds * kRate),
                  static_cast<std::size_t>(toSeconds * kRate));
  }
  double Rms(double fromSeconds, double toSeconds) const {
    const auto from = static_cast<std::size_t>(fromSeconds * kRate);
    const auto to = std::min(audio.left.size(), static_cast<std::size_t>(toSeconds * kRate));
    double sum = 0.0;
    for (std::size_t i = from; i < to; ++i) {
      sum += audio.left[i] * audio.left[i] + audio.right[i] * audio.right[i];
    }
    // Both channels count in one mean, hence twice the frame count. A constant 0.5 on both sides
    // gives 0.5. An empty or reversed window gives 0.
    return to > from ? std::sqrt(sum / static_cast<double>(2 * (to - from))) : 0.0;
  }
  // The first frame at or after from whose magnitude reaches threshold.
  std::int64_t FirstAbove(float threshold, std::size_t from = 0) const {
    for (std::size_t i = from; i < audio.left.size(); ++i) {
      if (std::fabs(audio.left[i]) >= threshold || std::fabs(audio.right[i]) >= threshold) {
        return static_cast<std::int64_t>(i);
      }
    }
    // -1 means no frame reached the threshold.
    return -1;
  }

  TempFolder folder;
  int files = 0;
  std::shared_ptr<SynthHost> host;
  std::shared_ptr<DirectX7> root;
  std::shared_ptr<DirectMusicPerformance> performance;
  RenderedAudio audio;
};

}  // namespace tw::test
