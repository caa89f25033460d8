/*
 * Shared helpers for the music tests: builders for single MIDI events, MakeSmf to write them as a
 * format-0 file, a temporary folder, and OfflineRig to play such files on an offline synthesizer.
 * A test usually hands events to rig.Load, which writes song<n>.mid into the rig's folder and
 * loads it as a segment. The test then calls Play, and RenderTo pulls audio up to a point in time.
 * Peak, Rms, FirstAbove and Notifications then read from the audio and messages gathered so far.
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

namespace tw::test {

inline constexpr const char* kTestSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";
// Sample rate used for every offline render here, so one second is 44100 frames.
inline constexpr double kRate = 44100.0;
// At 120 bpm a quarter note (768 ticks) lasts 22050 frames.
inline constexpr double kFramesPerTickAt120 = 22050.0 / 768.0;

// One event of a test song: its tick and its bytes as a file holds them
// (a channel message, FF type data for a meta event, F0 data for SysEx).
struct TestEvent {
  // An absolute tick, not a delta; MakeSmf turns it into the delta the file stores.
  std::int32_t Tick = 0;
  std::vector<std::uint8_t> Bytes;
};

// The channel is only ORed into the status byte, so it must lie in 0–15 for the message to stay a
// note-on.
inline TestEvent NoteOn(std::int32_t t, int ch, int key, int vel = 100) {
  return {
      t,
      {static_cast<std::uint8_t>(0x90 | ch), static_cast<std::uint8_t>(key), static_cast<std::uint8_t>(vel)}};
}
inline TestEvent NoteOff(std::int32_t t, int ch, int key) {
  return {t, {static_cast<std::uint8_t>(0x80 | ch), static_cast<std::uint8_t>(key), 0}};
}
inline TestEvent Program(std::int32_t t, int ch, int program) {
  return {t, {static_cast<std::uint8_t>(0xC0 | ch), static_cast<std::uint8_t>(program)}};
}
inline TestEvent Control(std::int32_t t, int ch, int number, int value) {
  return {t,
          {static_cast<std::uint8_t>(0xB0 | ch), static_cast<std::uint8_t>(number),
           static_cast<std::uint8_t>(value)}};
}
inline TestEvent Tempo(std::int32_t t, double bpm) {
  // Tempo is stored as microseconds per quarter note in three big-endian bytes; 120 bpm gives
  // 60000000 / 120 = 500000.
  const auto us = static_cast<std::uint32_t>(std::lround(60000000.0 / bpm));
  return {t,
          {0xFF, 0x51, static_cast<std::uint8_t>(us >> 16), static_cast<std::uint8_t>(us >> 8),
           static_cast<std::uint8_t>(us)}};
}

// Writes v as a MIDI variable-length number: seven bits per byte, most significant group first,
// with 0x80 set on every byte but the last. For example, 768 = 6 × 128 + 0 becomes 0x86 0x00. Five
// bytes cover all 32 bits.
inline void PutVarLen(std::vector<std::uint8_t>& out, std::uint32_t v) {
  std::uint8_t tmp[5];
  int n = 0;
  tmp[n++] = v & 0x7F;
  while ((v >>= 7) != 0) {
    tmp[n++] = static_cast<std::uint8_t>(0x80 | (v & 0x7F));
  }
  while (n > 0) {
    out.push_back(tmp[--n]);
  }
}

// A format-0 standard MIDI file, 768 ticks to a quarter note, whose track ends
// at endTick (or at its last event).
inline std::vector<std::uint8_t> MakeSmf(std::vector<TestEvent> events, std::int32_t endTick = 0) {
  // A stable sort keeps events that share a tick in the order given; sorting at all keeps each
  // delta from going negative.
  std::stable_sort(events.begin(), events.end(),
                   [](const TestEvent& a, const TestEvent& b) { return a.Tick < b.Tick; });
  std::vector<std::uint8_t> track;
  std::int32_t now = 0;
  for (const TestEvent& e : events) {
    PutVarLen(track, static_cast<std::uint32_t>(e.Tick - now));
    now = e.Tick;
    // A meta event is written as FF, its type, a length, then its data, so the length counts the
    // bytes after the type.
    if (e.Bytes[0] == 0xFF) {
      track.push_back(0xFF);
      track.push_back(e.Bytes[1]);
      PutVarLen(track, static_cast<std::uint32_t>(e.Bytes.size() - 2));
      track.insert(track.end(), e.Bytes.begin() + 2, e.Bytes.end());
    } else if (e.Bytes[0] == 0xF0) {
      track.push_back(0xF0);
      PutVarLen(track, static_cast<std::uint32_t>(e.Bytes.size() - 1));
      track.insert(track.end(), e.Bytes.begin() + 1, e.Bytes.end());
    } else {
      track.insert(track.end(), e.Bytes.begin(), e.Bytes.end());
    }
  }
  // The end-of-track delta is clamped at 0, so an endTick of 0 or one before the last event ends
  // the track at that event.
  PutVarLen(track, static_cast<std::uint32_t>(std::max(0, endTick - now)));
  track.insert(track.end(), {0xFF, 0x2F, 0x00});
  // Header chunk: length 6, format 0, one track, and a division of 768 ticks per quarter note,
  // followed by the track chunk's tag.
  std::vector<std::uint8_t> file = {'M', 'T', 'h', 'd',      0,          0,   0,   6,   0,
                                    0,   0,   1,   768 >> 8, 768 & 0xFF, 'M', 'T', 'r', 'k'};
  // The track length goes in big-endian, as the file format needs.
  const auto len = static_cast<std::uint32_t>(track.size());
  file.insert(file.end(), {static_cast<std::uint8_t>(len >> 24), static_cast<std::uint8_t>(len >> 16),
                           static_cast<std::uint8_t>(len >> 8), static_cast<std::uint8_t>(len)});
  file.insert(file.end(), track.begin(), track.end());
  return file;
}

// A folder of its own for one test's files, removed afterwards.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tw-music-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place with a unique name and creates the directory.
    path_ = ::mkdtemp(pattern.data());
  }
  // Removes the folder and everything written into it.
  ~TempFolder() { std::filesystem::remove_all(path_); }
  // Overwrites any file of that name and returns its full path. The unnamed ofstream closes at the
  // end of the statement, so the bytes are on disk before the path is returned.
  std::string Write(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
    const std::string file = path_ + "/" + name;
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
  // The performance uses port 1 and has segment notifications turned on, so Notifications can read
  // segment events.
  OfflineRig() : host(CreateOfflineSynth(kTestSoundFont, kRate)), root(CreateDirectX7(host)) {
    performance = root->DirectMusicPerformanceCreate();
    performance->Init(0);
    performance->SetPort(1, 1);
    performance->AddNotificationType(kNotifySegment);
  }

  // ++files gives each load its own file name, so earlier songs of the same rig are not
  // overwritten.
  std::shared_ptr<DirectMusicSegment> Load(const std::vector<TestEvent>& events, std::int32_t endTick = 0) {
    return root->DirectMusicLoaderCreate()->LoadSegment(
        folder.Write("song" + std::to_string(++files) + ".mid", MakeSmf(events, endTick)));
  }
  std::shared_ptr<DirectMusicSegmentState> Play(const std::shared_ptr<DirectMusicSegment>& segment,
                                                std::int32_t startPoint = 0) {
    // The start point is set on the segment itself before playing, so it applies to this play.
    segment->SetStartPoint(startPoint);
    return performance->PlaySegment(segment, 0, 0);
  }
  // Renders until the audio holds that many seconds in all.
  void RenderTo(double seconds) {
    // Target in frames, counted from the start of all audio so far; for example, RenderTo(1.0)
    // means 44100 frames. Asking for a time already reached does nothing.
    const auto total = static_cast<std::size_t>(seconds * kRate);
    if (total <= audio.left.size()) {
      return;
    }
    // The stop test never returns true, so exactly the missing frames are rendered, in blocks of
    // 256.
    RenderedAudio more = RenderUntil(
        *host, static_cast<std::int64_t>(total - audio.left.size()),
        [](const RenderedAudio&) { return false; }, 256);
    audio.left.insert(audio.left.end(), more.left.begin(), more.left.end());
    audio.right.insert(audio.right.end(), more.right.begin(), more.right.end());
  }
  std::vector<std::int32_t> Notifications() {
    std::vector<std::int32_t> options;
    DMUS_NOTIFICATION_PMSG record;
    // Drains the queue, so a second call returns only notifications that arrived since the first.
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
    // The end is clamped to the audio rendered so far; a range that starts at or past it gives 0.
    const auto to = std::min(audio.left.size(), static_cast<std::size_t>(toSeconds * kRate));
    double sum = 0.0;
    for (std::size_t i = from; i < to; ++i) {
      sum += audio.left[i] * audio.left[i] + audio.right[i] * audio.right[i];
    }
    // Both channels are summed, so the mean divides by twice the frame count.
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

  // The folder is declared first, so it is created before the synthesizer objects and removed
  // after they are destroyed.
  TempFolder folder;
  int files = 0;
  std::shared_ptr<SynthHost> host;
  std::shared_ptr<DirectX7> root;
  std::shared_ptr<DirectMusicPerformance> performance;
  RenderedAudio audio;
};

}  // namespace tw::test
