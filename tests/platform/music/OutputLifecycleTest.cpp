// The synthesizer's audio output opens only while songs need it: it closes
// once nothing has played for a while (the stream leaves the sound server,
// the sample clock stands still) and comes back for the next song without
// losing its first notes. A song started while the SoundFont loads starts
// when it is ready, and a SoundFont that fails then still reaches the user.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <algorithm>
#include <cmath>

#include "AudioTestSupport.h"
#include "MusicTestSupport.h"
#include "platform/dialogs/MsgBox.h"
#include "support/MsgBoxRecorder.h"

namespace tw::test {
namespace {

constexpr int kOrgan = 19;
constexpr const char* kLargeSoundFont = "/usr/share/sounds/sf2/FluidR3_GM.sf2";
constexpr auto kQuiet = std::chrono::milliseconds(300);

// A chord at tick 0 and nothing else: a song that loses its first tick is silent.
std::vector<std::uint8_t> ChordSong() {
  return MakeSmf({Program(0, 0, kOrgan), NoteOn(0, 0, 60, 127), NoteOn(0, 0, 64, 127), NoteOn(0, 0, 67, 127),
                  NoteOff(768, 0, 60), NoteOff(768, 0, 64), NoteOff(768, 0, 67)},
                 1152);
}

// Reads one notification for each call, as the player window does, and shows
// what the reading raises in a message box, as the window's error trap does.
class WindowLike final : public DirectXEvent {
 public:
  void DXCallback(std::int32_t) override {
    try {
      DMUS_NOTIFICATION_PMSG record;
      performance->GetNotificationPMSG(record);
    } catch (const Error& e) {
      MsgBox(e.Description(), kVbInformation);
      numbers.push_back(e.Number());
    }
  }
  std::shared_ptr<DirectMusicPerformance> performance;
  std::vector<int> numbers;
};

// One performance of a root over the host, with notifications on.
struct Stage {
  explicit Stage(const std::shared_ptr<SynthHost>& host) : root(CreateDirectX7(host)) {
    performance = root->DirectMusicPerformanceCreate();
    performance->Init(0);
    performance->AddNotificationType(kNotifySegment);
  }
  std::shared_ptr<DirectMusicSegmentState> Play(const std::string& file, std::int32_t point) {
    segment = root->DirectMusicLoaderCreate()->LoadSegment(file);
    segment->SetStartPoint(point);
    return performance->PlaySegment(segment, 0, 0);
  }
  bool WaitForEnd(std::chrono::milliseconds limit) { return WaitForSegmentEnd(*performance, limit); }
  std::shared_ptr<DirectX7> root;
  std::shared_ptr<DirectMusicPerformance> performance;
  std::shared_ptr<DirectMusicSegment> segment;
};

std::shared_ptr<SynthHost> DeviceHost(const std::string& soundFont) {
  SynthHost::Options options;
  options.soundFont = soundFont;
  options.quietBeforeClosing = kQuiet;
  return std::make_shared<SynthHost>(options);
}

float PeakOf(const std::vector<float>& samples) {
  float peak = 0.0f;
  for (const float s : samples) {
    peak = std::max(peak, std::fabs(s));
  }
  return peak;
}

TEST(OutputLifecycle, TheStreamLeavesTheServerWhenStoppedAndTheNextSongKeepsItsFirstNotes) {
  TempFolder folder;
  PrivatePulse pulse(folder);
  TW_REQUIRE_SOUND_SERVER(pulse.Started());
  const auto host = DeviceHost(kTestSoundFont);
  host->WaitReady();
  ASSERT_FALSE(host->Silent()) << "the audio driver did not open on the test's server";
  // Tried at load, the device closes again: nothing plays.
  EXPECT_TRUE(WaitFor([&] { return !host->OutputOpen() && pulse.SinkInputs() == 0; }, 10s));
  const std::int64_t frame = host->Frame();
  std::this_thread::sleep_for(3 * kQuiet);
  EXPECT_EQ(host->Frame(), frame) << "the clock runs while the output is closed";

  // The recorder is on the server before the song starts, so a chord that is
  // not in the recording was lost by the player: one try.
  const std::string song = folder.Write("chord.mid", ChordSong());
  SinkRecording recording(folder.Path() + "/take.wav");
  ASSERT_TRUE(recording.Started());
  ASSERT_TRUE(recording.WaitUntilRecording(pulse)) << "parecord never reached the server";
  Stage stage(host);
  stage.Play(song, 1);  // where the engine starts every song
  ASSERT_TRUE(stage.WaitForEnd(20s)) << "the song did not end";
  ASSERT_TRUE(recording.WaitForMore(0.5)) << "the recording stalled";
  EXPECT_GT(PeakOf(recording.Finish()), 0.01f) << "the chord at tick 0 was not heard";
  EXPECT_TRUE(WaitFor([&] { return !host->OutputOpen() && pulse.SinkInputs() == 0; }, 10s))
      << "the stream stays after the song";
}

TEST(OutputLifecycle, TheSilentClockStandsStillWhenNothingPlays) {
  TempFolder folder;
  ScopedEnv server("PULSE_SERVER", "unix:" + folder.Path() + "/no-server");
  ScopedEnv autospawn("PULSE_CLIENTCONFIG", folder.Write("client.conf", {'a', 'u', 't', 'o', 's', 'p', 'a',
                                                                         'w', 'n', '=', 'n', 'o', '\n'}));
  ::testing::internal::CaptureStderr();
  const auto host = DeviceHost(kTestSoundFont);
  host->WaitReady();
  ::testing::internal::GetCapturedStderr();
  if (!host->Silent()) {
    GTEST_SKIP() << "this machine has an audio device";
  }
  ASSERT_TRUE(WaitFor([&] { return !host->OutputOpen(); }, 10s));
  const std::int64_t frame = host->Frame();
  std::this_thread::sleep_for(3 * kQuiet);
  EXPECT_EQ(host->Frame(), frame);

  Stage stage(host);
  const auto state = stage.Play(folder.Write("chord.mid", ChordSong()), 1);
  ASSERT_TRUE(stage.WaitForEnd(5s));
  // 1151 ticks at 120 bpm from the first block: the music time counted from
  // where the song really started, to its end.
  const std::int32_t played = stage.performance->GetMusicTime() - state->GetStartTime();
  EXPECT_GE(played, 1151);
  EXPECT_LT(played, 1151 + 768) << "time counted before the song started";
  EXPECT_TRUE(WaitFor([&] { return !host->OutputOpen(); }, 5s));
}

TEST(StartWhileLoading, TheCallReturnsAtOnceAndTheSongStartsWhenTheSoundFontIsReady) {
  struct stat st {};
  if (::stat(kLargeSoundFont, &st) != 0) {
    // The test packages bring it (fluid-soundfont-gm) along with the sound server.
    if (SoundServerInstalled()) {
      FAIL() << kLargeSoundFont << " is missing although the test packages are installed";
    }
    GTEST_SKIP() << kLargeSoundFont << " is not installed";
  }
  TempFolder folder;
  PrivatePulse pulse(folder);
  TW_REQUIRE_SOUND_SERVER(pulse.Started());
  SinkRecording recording(folder.Path() + "/take.wav");
  ASSERT_TRUE(recording.Started());
  ASSERT_TRUE(recording.WaitUntilRecording(pulse)) << "parecord never reached the server";
  const auto host = DeviceHost(kLargeSoundFont);
  Stage stage(host);
  const auto state = stage.Play(folder.Write("chord.mid", ChordSong()), 1);
  // A SoundFont of 140 MB takes far longer to load than a start takes.
  EXPECT_FALSE(host->OutputOpen()) << "the start waited for the SoundFont";
  EXPECT_EQ(stage.performance->GetMusicTime(), state->GetStartTime()) << "time runs before the song sounds";
  ASSERT_TRUE(stage.WaitForEnd(40s));
  ASSERT_TRUE(recording.WaitForMore(0.5)) << "the recording stalled";
  EXPECT_GT(PeakOf(recording.Finish()), 0.01f) << "the first notes were lost";
}

TEST(StartWhileLoading, ASoundFontThatFailsReachesTheUser) {
  TempFolder folder;
  const std::string broken = folder.Write("broken.sf2", std::vector<std::uint8_t>(4096, 0x5A));
  ScopedEnv server("PULSE_SERVER", "unix:" + folder.Path() + "/no-server");
  MsgBoxRecorder boxes;
  WindowLike window;
  const auto host = DeviceHost(broken);
  Stage stage(host);
  window.performance = stage.performance;
  stage.root->CreateEvent(&window);
  // Whether the load fails before the start or while the song waits for it,
  // the user sees why, once.
  try {
    stage.Play(folder.Write("chord.mid", ChordSong()), 1);
    ASSERT_TRUE(WaitFor(
        [&] {
          QCoreApplication::processEvents();
          return !boxes.Shown().empty();
        },
        10s));
  } catch (const Error& e) {
    MsgBox(e.Description(), kVbInformation);
  }
  for (int i = 0; i < 10; ++i) {
    QCoreApplication::processEvents();
    std::this_thread::sleep_for(20ms);
  }
  ASSERT_EQ(boxes.Shown().size(), 1u);
  EXPECT_NE(boxes.Shown()[0].Text.find("Impossibile caricare il SoundFont " + broken), std::string::npos)
      << boxes.Shown()[0].Text;
  EXPECT_EQ(boxes.Shown()[0].Style, kVbInformation);
  // The program's own sentence, and what to install; the song that waited is to stop.
  EXPECT_NE(boxes.Shown()[0].Text.find("timgm6mb-soundfont"), std::string::npos) << boxes.Shown()[0].Text;
  EXPECT_EQ(boxes.Shown()[0].Text.find("fluid"), std::string::npos) << boxes.Shown()[0].Text;
  EXPECT_THAT(window.numbers, ::testing::AnyOf(::testing::IsEmpty(), ::testing::ElementsAre(kErrNoSound)));
  // A later start is refused with the same reason.
  EXPECT_THROW(stage.Play(folder.Path() + "/chord.mid", 1), Error);
}

}  // namespace
}  // namespace tw::test
