// The audio output rides through a sound server that goes away: the song's
// time goes on on the silent clock, and once a server is back the output
// opens again by itself and the song plays on from where it has got to.

#include <gtest/gtest.h>

#include <optional>

#include "AudioTestSupport.h"
#include "MusicTestSupport.h"

namespace tw::test {
namespace {

// A note every half second for a minute.
std::vector<std::uint8_t> SteadySong() {
  std::vector<TestEvent> events;
  for (int i = 0; i < 120; ++i) {
    events.push_back(NoteOn(i * 384, 0, 60 + i % 12, 100));
    events.push_back(NoteOff(i * 384 + 300, 0, 60 + i % 12));
  }
  return MakeSmf(events, 120 * 384);
}

TEST(OutputRecovery, AServerThatGoesAwayAndComesBackIsPlayedOnFromTheSongsPlace) {
  TempFolder folder;
  std::optional<PrivatePulse> pulse(std::in_place, folder);
  TW_REQUIRE_SOUND_SERVER(pulse->Started());
  const auto host =
      std::make_shared<SynthHost>(SynthHost::Options{SynthHost::Output::Device, kTestSoundFont, kRate});
  host->WaitReady();
  ASSERT_FALSE(host->Silent()) << "the audio driver did not open on the test's server";
  const auto root = CreateDirectX7(host);
  const auto performance = root->DirectMusicPerformanceCreate();
  performance->Init(0);
  const auto segment = root->DirectMusicLoaderCreate()->LoadSegment(folder.Write("steady.mid", SteadySong()));
  segment->SetStartPoint(1);
  performance->PlaySegment(segment, 0, 0);
  const std::int64_t started = host->Frame();
  ASSERT_TRUE(WaitFor([&] { return pulse->SinkInputs() == 1 && host->Frame() > started + 22050; }, 10s))
      << "the song does not play on the server";

  pulse.reset();  // the server ends; its clients' streams with it
  const auto gone = std::chrono::steady_clock::now();
  const std::int64_t atLoss = host->Frame();
  // Noticed within half a second (a little more for the test's own threads).
  ASSERT_TRUE(WaitFor([&] { return host->Silent(); }, 750ms)) << "the lost device was not noticed";
  ASSERT_TRUE(WaitFor([&] { return host->Frame() >= atLoss + 44100; }, 3s)) << "the song's time stood still";

  pulse.emplace(folder);
  ASSERT_TRUE(pulse->Started());
  const auto back = std::chrono::steady_clock::now();
  ASSERT_TRUE(WaitFor([&] { return !host->Silent() && pulse->SinkInputs() == 1; }, 5s))
      << "the output did not come back to the server";
  const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - back).count();
  EXPECT_LT(waited, 3.0);
  // In time all along: the frames played are the time that passed.
  const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - gone).count();
  EXPECT_NEAR(static_cast<double>(host->Frame() - atLoss) / kRate, elapsed, 0.5);
  const std::int64_t now = host->Frame();
  EXPECT_TRUE(WaitFor([&] { return host->Frame() > now + 22050; }, 3s))
      << "the song stands on the new stream";
  EXPECT_TRUE(host->OutputOpen());
}

}  // namespace
}  // namespace tw::test
