// The music engine over this platform (offline synthesizer): a real file is
// measured, played, paused, resumed and played to its end.

#include <gtest/gtest.h>

#include <variant>

#include "MusicTestSupport.h"
#include "engine/MdlDirectX7.h"
#include "support/TestData.h"

namespace tw::test {
namespace {

// Each test gets a fresh offline synthesizer, and the engine's static state is reset around it on
// both sides.
class EngineOverPlatform : public ::testing::Test {
 protected:
  void SetUp() override {
    host_ = CreateOfflineSynth(kTestSoundFont, kRate);
    MdlDirectX7::ResetForTests();
    // The lambda copies the shared pointer, so every DirectX7 the engine creates renders into this
    // test's host.
    MdlDirectX7::SetDirectXFactory([host = host_] { return CreateDirectX7(host); });
  }
  void TearDown() override { MdlDirectX7::ResetForTests(); }

  RenderedAudio Render(double seconds) {
    // The predicate never stops early, so exactly seconds × 44100 frames are rendered.
    return RenderUntil(*host_, static_cast<std::int64_t>(seconds * kRate),
                       [](const RenderedAudio&) { return false; });
  }
  std::vector<std::int32_t> Notifications() {
    std::vector<std::int32_t> options;
    // Reads until the result holds no notification record, returning the options in arrival order.
    for (;;) {
      const EngineNotification read = MdlDirectX7::ReadNotification();
      const auto* record = std::get_if<DMUS_NOTIFICATION_PMSG>(&read);
      if (record == nullptr) {
        return options;
      }
      options.push_back(record->NotificationOption);
    }
  }

  std::shared_ptr<SynthHost> host_;
};

TEST_F(EngineOverPlatform, ScalePlaysPausesResumesAndEnds) {
  MdlDirectX7::InitPerformance();
  std::vector<std::string> ports;
  MdlDirectX7::GetPortNames(ports);
  ASSERT_GE(ports.size(), 2u);
  EXPECT_EQ(ports[1], "Microsoft Synthesizer");
  EXPECT_EQ(MdlDirectX7::PortIndex(), 1);

  // 6144 ticks at 120 bpm.
  MdlDirectX7::LoadSong(MidiTestFile("test-c-major-scale.mid"));
  EXPECT_DOUBLE_EQ(MdlDirectX7::Tempo(), 120.0);
  // At 768 ticks a quarter, 6144 ticks are 8 quarters of half a second each: 4 seconds.
  EXPECT_EQ(MdlDirectX7::GetDuration(), 4);
  EXPECT_EQ(Notifications(), (std::vector<std::int32_t>{kSegmentStarted, kSegmentAborted}))
      << "the measuring start and its stop";

  MdlDirectX7::SetVolume(100);
  MdlDirectX7::PlaySong();
  const RenderedAudio first = Render(1.0);
  EXPECT_GT(PeakOf(first), 0.01f);
  EXPECT_EQ(MdlDirectX7::GetPosition(), 1);

  MdlDirectX7::PauseSong(true);
  // One second at 120 bpm is 2 × 768 = 1536 ticks past the start at tick 1.
  EXPECT_EQ(MdlDirectX7::StartOffset(), 1 + 1536);
  const RenderedAudio paused = Render(2.0);
  // Only the second half of the pause is checked, leaving the first second for sound to die away.
  EXPECT_LT(PeakOf(paused, static_cast<std::size_t>(1.0 * kRate)), 1e-4f) << "sound while paused";

  MdlDirectX7::PauseSong(false);
  Render(1.0);
  EXPECT_EQ(MdlDirectX7::GetPosition(), 2);
  const RenderedAudio rest = Render(2.5);
  EXPECT_GT(PeakOf(rest, 0, static_cast<std::size_t>(1.5 * kRate)), 0.01f);
  // The pause adds an abort and the resume a new start, before the song's own ending pair.
  EXPECT_EQ(Notifications(), (std::vector<std::int32_t>{kSegmentStarted, kSegmentAborted, kSegmentStarted,
                                                        kSegmentAlmostEnded, kSegmentEnded}));

  MdlDirectX7::StopSong();
  // Stopping clears the offset but keeps the chosen port.
  EXPECT_EQ(MdlDirectX7::StartOffset(), 0);
  EXPECT_EQ(MdlDirectX7::PortIndex(), 1);
}

}  // namespace
}  // namespace tw::test
