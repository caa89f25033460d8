// The real audio path: FluidSynth's own audio driver into a PulseAudio
// server of the test's own (a null sink, recorded from its monitor), and the
// silent clock when no audio device opens.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <numbers>
#include <thread>

#include "AudioTestSupport.h"
#include "MusicTestSupport.h"
#include "support/ScopedEnv.h"

extern char** environ;

namespace tw::test {
namespace {

using namespace std::chrono_literals;

// The power of one frequency in the samples (Goertzel).
double PowerAt(const std::vector<float>& samples, double frequency) {
  const double coefficient = 2.0 * std::cos(2.0 * std::numbers::pi * frequency / kRate);
  double a = 0.0, b = 0.0;
  for (const float x : samples) {
    const double next = x + coefficient * a - b;
    b = a;
    a = next;
  }
  return a * a + b * b - coefficient * a * b;
}

// Plays the song on the performance and waits (in real time, bounded) for its end.
bool PlayToEnd(DirectX7& root, const std::string& file, std::chrono::milliseconds limit) {
  auto performance = root.DirectMusicPerformanceCreate();
  performance->Init(0);
  performance->AddNotificationType(kNotifySegment);
  auto segment = root.DirectMusicLoaderCreate()->LoadSegment(file);
  segment->SetStartPoint(0);
  performance->PlaySegment(segment, 0, 0);
  return WaitForSegmentEnd(*performance, limit);
}

// Three xylophone notes half a second apart.
std::vector<TestEvent> ThreeNotes() {
  return {Program(0, 0, 13),   NoteOn(0, 0, 72, 127),    NoteOff(200, 0, 72), NoteOn(768, 0, 76, 127),
          NoteOff(968, 0, 76), NoteOn(1536, 0, 79, 127), NoteOff(1736, 0, 79)};
}

// What is wrong with a recording of ThreeNotes, or nothing: the three notes,
// in order, each at its own pitch, half a second apart.
std::string ThreeNotesFault(const std::vector<float>& samples) {
  if (samples.size() <= static_cast<std::size_t>(kRate)) {
    return "recording too short";
  }
  float peak = 0.0f;
  for (float s : samples) {
    peak = std::max(peak, std::fabs(s));
  }
  if (peak <= 0.01f) {
    return "the recording is silent";
  }
  // Each attack is followed by its own pitch. Their spacing is the song's
  // half second, give or take what the null sink's timer and the recorder
  // lose on a loaded machine.
  std::vector<std::size_t> onsets;
  for (std::size_t i = 0; i < samples.size() && onsets.size() < 3; ++i) {
    if (std::fabs(samples[i]) > peak * 0.2f) {
      onsets.push_back(i);
      i += static_cast<std::size_t>(0.3 * kRate);
    }
  }
  if (onsets.size() != 3) {
    return std::to_string(onsets.size()) + " attacks heard instead of 3";
  }
  const double pitches[3] = {523.25, 659.26, 783.99};  // keys 72, 76, 79
  for (std::size_t n = 0; n < 3; ++n) {
    if (n > 0) {
      const double gap = static_cast<double>(onsets[n] - onsets[n - 1]) / kRate;
      if (gap <= 0.4 || gap >= 1.0) {
        return "note " + std::to_string(n) + " came " + std::to_string(gap) + " s after the one before";
      }
    }
    const std::size_t end = std::min(samples.size(), onsets[n] + 4096);
    const std::vector<float> note(samples.begin() + static_cast<std::ptrdiff_t>(onsets[n]),
                                  samples.begin() + static_cast<std::ptrdiff_t>(end));
    for (std::size_t other = 0; other < 3; ++other) {
      if (other != n && !(PowerAt(note, pitches[n]) > 10.0 * PowerAt(note, pitches[other]))) {
        return "note " + std::to_string(n) + " does not sound at its own pitch";
      }
    }
  }
  return {};
}

TEST(RealAudio, SongPlaysThroughPulseAudioIntoTheRecording) {
  TempFolder folder;
  PrivatePulse pulse(folder);
  TW_REQUIRE_SOUND_SERVER(pulse.Started());
  // The recorder is on the server before the song starts, so whatever the
  // recording lacks was lost on the way from the player: one try.
  const std::string song = folder.Write("song.mid", MakeSmf(ThreeNotes(), 2304));
  SinkRecording recording(folder.Path() + "/recording.wav");
  ASSERT_TRUE(recording.Started());
  ASSERT_TRUE(recording.WaitUntilRecording(pulse)) << "parecord never reached the server";

  const auto host =
      std::make_shared<SynthHost>(SynthHost::Options{SynthHost::Output::Device, kTestSoundFont, kRate});
  host->WaitReady();
  ASSERT_FALSE(host->Silent()) << "the audio driver did not open on the test's server";
  const auto root = CreateDirectX7(host);
  ASSERT_TRUE(PlayToEnd(*root, song, 20s)) << "the song did not reach its end";
  // The last note's tail, on the server's clock.
  ASSERT_TRUE(recording.WaitForMore(0.5)) << "the recording stalled";
  const std::string fault = ThreeNotesFault(recording.Finish());
  if (!fault.empty()) {
    // Kept for whoever looks into the failure: the folder goes with the test.
    const std::string kept = ::testing::TempDir() + "tw-real-audio-failure.wav";
    std::filesystem::copy_file(folder.Path() + "/recording.wav", kept,
                               std::filesystem::copy_options::overwrite_existing);
    ADD_FAILURE() << fault << "; the recording is kept in " << kept;
  }
}

// An organ chord held for three seconds: while it sounds the signal never
// rests at zero for more than a few samples, so a run of silence inside it is
// a buffer the sound server did not get in time (an underrun), which the user
// hears as a click or a hole, and after which every later note comes late.
std::vector<TestEvent> HeldChord() {
  return {Program(0, 0, 19),    NoteOn(0, 0, 60, 110), NoteOn(0, 0, 64, 110), NoteOn(0, 0, 67, 110),
          NoteOff(4608, 0, 60), NoteOff(4608, 0, 64),  NoteOff(4608, 0, 67)};
}

// The longest run of exact zeros, in samples, while the held chord sounds
// (from a twentieth of a second after its attack to a fifth of a second
// before its release); -1 when no chord is heard.
long LongestSilenceInTheChord(const std::vector<float>& samples) {
  const auto attack =
      std::find_if(samples.begin(), samples.end(), [](float s) { return std::fabs(s) > 0.01f; });
  if (attack == samples.end()) {
    return -1;
  }
  const auto from =
      static_cast<std::size_t>(attack - samples.begin()) + static_cast<std::size_t>(0.05 * kRate);
  const std::size_t to = from + static_cast<std::size_t>(2.75 * kRate);
  if (to > samples.size()) {
    return -1;
  }
  long longest = 0;
  long run = 0;
  for (std::size_t i = from; i < to; ++i) {
    run = samples[i] == 0.0f ? run + 1 : 0;
    longest = std::max(longest, run);
  }
  return longest;
}

TEST(RealAudio, AHeldChordHasNoHoleWhileEveryCoreIsBusy) {
  TempFolder folder;
  PrivatePulse pulse(folder);
  TW_REQUIRE_SOUND_SERVER(pulse.Started());
  const std::string song = folder.Write("chord.mid", MakeSmf(HeldChord(), 5376));
  SinkRecording recording(folder.Path() + "/recording.wav");
  ASSERT_TRUE(recording.Started());
  ASSERT_TRUE(recording.WaitUntilRecording(pulse)) << "parecord never reached the server";
  // The audio thread at an ordinary user's priority: the busy processes below
  // share the cores with it on equal terms.
  const auto host = WithoutRealTime([] {
    return std::make_shared<SynthHost>(SynthHost::Options{SynthHost::Output::Device, kTestSoundFont, kRate});
  });
  host->WaitReady();
  ASSERT_FALSE(host->Silent()) << "the audio driver did not open on the test's server";
  const auto root = CreateDirectX7(host);
  {
    // As many busy processes as cores, at the player's own priority, for the
    // whole song.
    BusyMachine busy(folder.Path() + "/busy.log");
    ASSERT_TRUE(busy.Started());
    ASSERT_TRUE(PlayToEnd(*root, song, 30s)) << "the song did not reach its end";
  }
  ASSERT_TRUE(recording.WaitForMore(0.5)) << "the recording stalled";
  const long silence = LongestSilenceInTheChord(recording.Finish());
  ASSERT_GE(silence, 0) << "the chord was not heard whole";
  // 32 samples are under a millisecond: a held chord never rests that long.
  if (silence >= 32) {
    const std::string kept = ::testing::TempDir() + "tw-real-audio-hole.wav";
    std::filesystem::copy_file(folder.Path() + "/recording.wav", kept,
                               std::filesystem::copy_options::overwrite_existing);
    ADD_FAILURE() << "the chord broke off for " << silence / kRate * 1000.0
                  << " ms; the recording is kept in " << kept;
  }
}

TEST(RealAudio, WithoutAnyDeviceSongsStillEndOnASilentClock) {
  TempFolder folder;
  ScopedEnv server("PULSE_SERVER", "unix:" + folder.Path() + "/no-server");
  ScopedEnv autospawn("PULSE_CLIENTCONFIG", folder.Write("client.conf", {'a', 'u', 't', 'o', 's', 'p', 'a',
                                                                         'w', 'n', '=', 'n', 'o', '\n'}));
  ::testing::internal::CaptureStderr();
  const auto host =
      std::make_shared<SynthHost>(SynthHost::Options{SynthHost::Output::Device, kTestSoundFont, kRate});
  host->WaitReady();
  const auto second =
      std::make_shared<SynthHost>(SynthHost::Options{SynthHost::Output::Device, kTestSoundFont, kRate});
  second->WaitReady();
  const std::string said = ::testing::internal::GetCapturedStderr();
  if (!host->Silent()) {
    GTEST_SKIP() << "this machine has an audio device";
  }
  EXPECT_NE(said.find("no audio device"), std::string::npos) << said;
  EXPECT_EQ(said.find("no audio device"), said.rfind("no audio device")) << "said more than once: " << said;
  const auto root = CreateDirectX7(host);
  EXPECT_TRUE(PlayToEnd(*root, folder.Write("song.mid", MakeSmf(ThreeNotes(), 768)), 5s));
}

}  // namespace
}  // namespace tw::test
