// The synthesizer's parts on their own, without an audio device: the output's
// decisions on a clock of the test's, the master gain and the peak limiter on
// arrays of samples, the SoundFont search order and the remembered choice, the
// loader's fallback and what it tells the user, and a change of synthesizer
// under a song that plays.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "AudioTestSupport.h"
#include "MusicTestSupport.h"
#include "common/Error.h"
#include "platform/music/MasterGain.h"
#include "platform/music/OutputRules.h"
#include "platform/music/PeakLimiter.h"
#include "platform/music/PlayerBoard.h"
#include "platform/music/SoundFontLoader.h"
#include "platform/music/SoundFontPath.h"
#include "platform/music/Synthesizer.h"
#include "support/ScopedEnv.h"

namespace tw::test {
namespace {

using namespace std::chrono_literals;
using OutputRules::Clock;

const Clock::time_point kT0{std::chrono::seconds(1000)};

TEST(OutputRules, TheOutputClosesOnceQuietLongEnoughAndTheVoicesHaveRungOut) {
  struct Case {
    const char* what;
    std::optional<Clock::duration> quietFor;  // none: something plays
    int voices;
    bool closes;
  };
  const Case cases[] = {
      {"something plays", std::nullopt, 0, false},
      {"quiet only just now", 0ms, 0, false},
      {"quiet, not yet long enough", 1499ms, 0, false},
      {"quiet long enough, nothing rings", 1500ms, 0, true},
      {"quiet long enough, a tail still rings", 1500ms, 3, false},
      {"a tail rings just under the longest tail", 4999ms, 3, false},
      {"a tail that rings for ever is cut at the longest tail", 5000ms, 3, true},
  };
  for (const Case& c : cases) {
    std::optional<Clock::time_point> since;
    Clock::time_point now = kT0;
    if (c.quietFor) {
      since = kT0;
      now = kT0 + *c.quietFor;
    }
    EXPECT_EQ(OutputRules::ShouldClose(since, c.voices, now, 1500ms), c.closes) << c.what;
  }
}

TEST(OutputRules, ADeviceIsLostWhenItsDriverEndsOrAsksForNothingForLong) {
  struct Case {
    Clock::duration sinceLastBuffer;
    bool running;
    bool alive;
    bool lost;
  };
  const Case cases[] = {
      {0ms, true, true, false},     {1499ms, true, true, false},  {1500ms, true, true, true},
      {2000ms, false, true, false}, {3999ms, false, true, false}, {4000ms, false, true, true},
      {50ms, true, false, true},    {0ms, false, false, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(OutputRules::Lost(kT0, kT0 + c.sinceLastBuffer, c.running, c.alive), c.lost)
        << std::chrono::duration_cast<std::chrono::milliseconds>(c.sinceLastBuffer).count() << " ms, running "
        << c.running << ", alive " << c.alive;
  }
}

TEST(OutputRules, TriesToOpenAgainBackOffToOneSecond) {
  const std::pair<int, std::chrono::milliseconds> cases[] = {
      {0, 100ms}, {1, 100ms}, {2, 200ms}, {3, 400ms}, {4, 800ms}, {5, 1000ms}, {6, 1000ms}, {50, 1000ms}};
  for (const auto& [tries, delay] : cases) {
    EXPECT_EQ(OutputRules::RetryDelay(tries), Clock::duration(delay)) << tries << " failed tries";
  }
}

TEST(MasterGain, ScalesByTheLevelAndMovesToANewLevelOverOneBuffer) {
  MasterGain first;
  std::vector<float> left(4, 0.5f), right(4, -0.5f);
  first.Apply(left.data(), right.data(), 4);
  EXPECT_THAT(left, ::testing::Each(0.5f)) << "0 dB changes nothing";
  MasterGain gain;

  gain.SetLevel(-2000);  // -20 dB: a tenth
  left.assign(4, 1.0f);
  right.assign(4, -1.0f);
  gain.Apply(left.data(), right.data(), 4);
  EXPECT_THAT(left, ::testing::Each(0.1f)) << "a level set before the first sound";
  gain.SetLevel(0);
  gain.Apply(left.data(), right.data(), 4);
  gain.SetLevel(-2000);
  left.assign(4, 1.0f);
  right.assign(4, -1.0f);
  gain.Apply(left.data(), right.data(), 4);
  // From 1 to 0.1 in equal steps over the buffer, the last sample at the new level.
  EXPECT_THAT(left, ::testing::Pointwise(::testing::FloatNear(1e-6f),
                                         std::vector<float>{0.775f, 0.55f, 0.325f, 0.1f}));
  EXPECT_THAT(right, ::testing::Pointwise(::testing::FloatNear(1e-6f),
                                          std::vector<float>{-0.775f, -0.55f, -0.325f, -0.1f}));
  left.assign(3, 1.0f);
  right.assign(3, 1.0f);
  gain.Apply(left.data(), right.data(), 3);
  EXPECT_THAT(left, ::testing::Each(::testing::FloatNear(0.1f, 1e-6f)));

  gain.SetLevel(1000);  // +10 dB
  left.assign(1, 0.1f);
  right.assign(1, 0.1f);
  gain.Apply(left.data(), right.data(), 1);
  EXPECT_NEAR(left[0], 0.31623f, 1e-4f);
}

TEST(PeakLimiter, LeavesQuietSoundAloneAndKeepsLoudSoundUnderTheCeiling) {
  PeakLimiter limiter(44100.0);
  std::vector<float> left = {0.1f, -0.5f, 0.9f, -0.94f};
  std::vector<float> right = {0.0f, 0.5f, -0.9f, 0.2f};
  const std::vector<float> leftBefore = left, rightBefore = right;
  limiter.Apply(left.data(), right.data(), 4);
  EXPECT_EQ(left, leftBefore);
  EXPECT_EQ(right, rightBefore);

  // A peak of twice full scale comes out at the ceiling, the other channel
  // by the same gain; the gain comes back afterwards.
  left = {2.0f, 0.5f};
  right = {1.0f, 0.5f};
  limiter.Apply(left.data(), right.data(), 2);
  EXPECT_FLOAT_EQ(left[0], 0.944f);
  EXPECT_FLOAT_EQ(right[0], 0.472f);
  EXPECT_LT(left[1], 0.5f);
  std::vector<float> later(44100, 0.5f), laterRight(44100, 0.5f);
  limiter.Apply(later.data(), laterRight.data(), 44100);
  EXPECT_NEAR(later.back(), 0.5f, 1e-4f) << "the gain did not come back within a second";

  // A loud stretch never passes the ceiling.
  std::vector<float> loud(4410), loudRight(4410);
  for (std::size_t i = 0; i < loud.size(); ++i) {
    loud[i] = 3.0f * std::sin(static_cast<float>(i) * 0.05f);
    loudRight[i] = -loud[i];
  }
  limiter.Apply(loud.data(), loudRight.data(), 4410);
  for (std::size_t i = 0; i < loud.size(); ++i) {
    ASSERT_LE(std::fabs(loud[i]), 0.944f + 1e-6f) << i;
    ASSERT_LE(std::fabs(loudRight[i]), 0.944f + 1e-6f) << i;
  }
  limiter.Reset();
  left = {0.9f};
  right = {0.9f};
  limiter.Apply(left.data(), right.data(), 1);
  EXPECT_FLOAT_EQ(left[0], 0.9f) << "Reset forgets the reduction";
}

TEST(SoundFontFile, TheHeaderTellsASoundFont) {
  // The "s" literals keep their NUL bytes: a string's size is its literal's.
  using namespace std::string_literals;
  const auto bytes = [](const std::string& text) {
    return std::vector<std::uint8_t>(text.begin(), text.end());
  };
  const std::pair<std::vector<std::uint8_t>, bool> cases[] = {
      {bytes("RIFF\x10\x00\x00\x00sfbk"s), true},
      {bytes("RIFF\x10\x00\x00\x00sfbkLIST"s), true},
      {bytes("RIFF\x10\x00\x00\x00WAVE"s), false},  // a sound file
      {bytes("MThd\x00\x00\x00\x06\x00\x01\x00\x02"s), false},
      {bytes("RIFF\x10\x00\x00\x00sfb"s), false},  // cut short
      {{}, false},
  };
  for (const auto& [head, expected] : cases) {
    EXPECT_EQ(LooksLikeSoundFont(head), expected) << std::string(head.begin(), head.end());
  }
}

TEST(SoundFontSearch, TheRunsChoiceThenTheVariableThenTheRememberedOneThenTheUsualPlacesEachOnce) {
  ScopedEnv env("TUNEWHEEL_SOUNDFONT", "/x/env.sf2");
  const std::vector<SoundFontPlace> order = SoundFontSearchOrder("/x/run.sf2", "/x/kept.sf2");
  ASSERT_EQ(order.size(), 9u);
  EXPECT_EQ(order[0], (SoundFontPlace{"/x/run.sf2", true}));
  EXPECT_EQ(order[1], (SoundFontPlace{"/x/env.sf2", true}));
  EXPECT_EQ(order[2], (SoundFontPlace{"/x/kept.sf2", true}));
  EXPECT_EQ(order[3], (SoundFontPlace{"/usr/share/sounds/sf2/default-GM.sf2", false}));
  EXPECT_EQ(order[8], (SoundFontPlace{"/usr/share/sounds/sf2/TimGM6mb.sf3", false}));

  // Nothing chosen, and a choice named twice, or a usual place named.
  ScopedEnv none("TUNEWHEEL_SOUNDFONT", "");
  EXPECT_EQ(SoundFontSearchOrder("", "").size(), 6u);
  const std::vector<SoundFontPlace> twice =
      SoundFontSearchOrder("/usr/share/sounds/sf2/TimGM6mb.sf2", "/usr/share/sounds/sf2/TimGM6mb.sf2");
  ASSERT_EQ(twice.size(), 6u);
  EXPECT_EQ(twice[0], (SoundFontPlace{"/usr/share/sounds/sf2/TimGM6mb.sf2", true}));
}

TEST(SoundFontSearch, TheChoiceIsRememberedInThePlayersOwnConfigurationFolder) {
  TempFolder folder;
  ScopedEnv config("XDG_CONFIG_HOME", folder.Path());
  EXPECT_EQ(SoundFontChoiceFile(), folder.Path() + "/tunewheel/soundfont");
  EXPECT_EQ(RememberedSoundFont(), "");
  ASSERT_TRUE(RememberSoundFont("/home/me/Mio SoundFont.sf2"));
  EXPECT_EQ(RememberedSoundFont(), "/home/me/Mio SoundFont.sf2");
  ASSERT_TRUE(RememberSoundFont("/other.sf3"));
  EXPECT_EQ(RememberedSoundFont(), "/other.sf3");
  std::ifstream in(folder.Path() + "/tunewheel/soundfont");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "/other.sf3\n");

  ScopedEnv relative("XDG_CONFIG_HOME", "relative/config");
  ScopedEnv home("HOME", folder.Path() + "/home");
  EXPECT_EQ(SoundFontChoiceFile(), folder.Path() + "/home/.config/tunewheel/soundfont");
}

// What the loader installs, and waits for.
struct Installed {
  std::mutex mutex;
  std::vector<std::vector<std::string>> fonts;
  SoundFontLoader::Install Into() {
    return [this](std::unique_ptr<Synthesizer> synth) {
      std::lock_guard lock(mutex);
      fonts.push_back(synth->SoundFonts());
    };
  }
  std::size_t Count() {
    std::lock_guard lock(mutex);
    return fonts.size();
  }
};

std::vector<std::uint8_t> BrokenSoundFontBytes() {
  std::ifstream in(kTestSoundFont, std::ios::binary);
  std::vector<std::uint8_t> bytes(50000);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}

TEST(SoundFontLoader, ABrokenSoundFontGivesWayToTheNextAndTheUserIsToldWhichPlays) {
  TempFolder folder;
  const std::string broken = folder.Write("broken.sf2", BrokenSoundFontBytes());
  const std::string text = folder.Write("notes.sf2", {'h', 'e', 'l', 'l', 'o'});
  Installed installed;
  SoundFontLoader loader(
      {{broken, true}, {folder.Path() + "/missing.sf2", false}, {text, true}, {kTestSoundFont, false}}, true,
      kRate, installed.Into());
  loader.WaitReady();
  ASSERT_EQ(installed.Count(), 1u);
  EXPECT_EQ(installed.fonts[0], std::vector<std::string>{kTestSoundFont});
  EXPECT_EQ(loader.SoundFontPath(), kTestSoundFont);
  const std::optional<SoundNotice> notice = loader.TakeNotice();
  ASSERT_TRUE(notice);
  EXPECT_FALSE(notice->stopsSong);
  EXPECT_EQ(notice->text, "Impossibile caricare il SoundFont " + broken + ": il file è danneggiato. " +
                              "Impossibile caricare il SoundFont " + text +
                              ": il file non è un SoundFont (.sf2 o .sf3). Suona invece il SoundFont " +
                              kTestSoundFont + ".");
  EXPECT_FALSE(loader.TakeNotice()) << "told more than once";
  EXPECT_TRUE(loader.SongStarts());
}

TEST(SoundFontLoader, WithNoneThatLoadsASongThatWaitsIsToStopAndTheUserIsToldWhatToInstall) {
  TempFolder folder;
  const std::string broken = folder.Write("broken.sf2", BrokenSoundFontBytes());
  Installed installed;
  SoundFontLoader loader({{broken, true}}, true, kRate, installed.Into());
  // Whether the start comes before the end of the load or after it, it is told once.
  const bool mayPlay = loader.SongStarts();
  EXPECT_THROW(loader.WaitReady(), Error);
  const std::optional<SoundNotice> notice = loader.TakeNotice();
  ASSERT_TRUE(notice) << "may play " << mayPlay;
  EXPECT_TRUE(notice->stopsSong);
  EXPECT_EQ(notice->text,
            "Impossibile caricare il SoundFont " + broken +
                ": il file è danneggiato. Installare il pacchetto timgm6mb-soundfont oppure indicare "
                "un file .sf2 in TUNEWHEEL_SOUNDFONT.");
  EXPECT_FALSE(loader.TakeNotice());
  EXPECT_EQ(installed.Count(), 0u);
  EXPECT_FALSE(loader.SongStarts()) << "a later start";
  ASSERT_TRUE(loader.TakeNotice());
  EXPECT_THROW(loader.ThrowIfFailed(), Error);

  // A SoundFont the user gives then makes it sound again.
  loader.Use(kTestSoundFont, false);
  ASSERT_TRUE(WaitFor([&] { return installed.Count() == 1; }, 10s));
  ASSERT_TRUE(WaitFor([&] { return !loader.LoadError(); }, 10s));
  EXPECT_TRUE(loader.SongStarts());
}

TEST(SoundFontLoader, AChosenFileThatFailsIsRefusedAndTheOldSoundFontStays) {
  TempFolder folder;
  ScopedEnv config("XDG_CONFIG_HOME", folder.Path());
  const std::string broken = folder.Write("broken.sf2", BrokenSoundFontBytes());
  Installed installed;
  SoundFontLoader loader({{kTestSoundFont, true}}, true, kRate, installed.Into());
  loader.WaitReady();
  loader.Use(broken, true);
  std::optional<SoundNotice> notice;
  ASSERT_TRUE(WaitFor([&] { return (notice = loader.TakeNotice()).has_value(); }, 10s));
  EXPECT_FALSE(notice->stopsSong);
  EXPECT_EQ(notice->text, "Impossibile caricare il SoundFont " + broken +
                              ": il file è danneggiato. Resta il SoundFont " + kTestSoundFont + ".");
  EXPECT_EQ(installed.Count(), 1u);
  EXPECT_EQ(loader.SoundFontPath(), kTestSoundFont);
  EXPECT_EQ(RememberedSoundFont(), "") << "a file that failed was remembered";

  // One that loads is installed, and remembered.
  loader.Use(kTestSoundFont, true);
  ASSERT_TRUE(
      WaitFor([&] { return installed.Count() == 2 && RememberedSoundFont() == kTestSoundFont; }, 10s));
  EXPECT_FALSE(loader.TakeNotice()) << "a change that worked is not talked about";
}

TEST(SoundFontLoader, SoundFontsStackedLoadTogetherAndOneThatFailsLeavesTheOldSound) {
  TempFolder folder;
  ScopedEnv config("XDG_CONFIG_HOME", folder.Path());
  std::ifstream in(kTestSoundFont, std::ios::binary);
  const std::string song =
      folder.Write("song-own.sf2", std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {}));
  const std::string broken = folder.Write("broken.sf2", BrokenSoundFontBytes());
  Installed installed;
  SoundFontLoader loader({{kTestSoundFont, true}}, true, kRate, installed.Into());
  loader.WaitReady();
  loader.Use({kTestSoundFont, song}, false);
  ASSERT_TRUE(WaitFor([&] { return installed.Count() == 2; }, 10s));
  EXPECT_EQ(installed.fonts[1], (std::vector<std::string>{kTestSoundFont, song}));
  EXPECT_EQ(loader.SoundFontPath(), kTestSoundFont);
  loader.Use({kTestSoundFont, broken}, false);
  std::optional<SoundNotice> notice;
  ASSERT_TRUE(WaitFor([&] { return (notice = loader.TakeNotice()).has_value(); }, 10s));
  EXPECT_EQ(installed.Count(), 2u);
  loader.Use(kTestSoundFont, false);  // the song's own taken off again
  ASSERT_TRUE(WaitFor([&] { return installed.Count() == 3; }, 10s));
  EXPECT_EQ(installed.fonts[2], std::vector<std::string>{kTestSoundFont});
  EXPECT_EQ(RememberedSoundFont(), "");
}

TEST(PlayerBoard, ASongPlaysOnOnANewSynthesizerWithItsControllersChased) {
  // Channel 1, hard left, has its volume at 0; channel 2, hard right, plays
  // a note every half second. Neither sends to the effects. On a new
  // synthesizer the song must go on (right) with channel 1 still silent
  // (left): its controllers are sent again, as a seek would send them.
  std::vector<TestEvent> events = {Control(0, 0, 7, 0),  Control(0, 0, 10, 0),   Control(0, 0, 91, 0),
                                   Control(0, 0, 93, 0), Control(0, 1, 10, 127), Control(0, 1, 91, 0),
                                   Control(0, 1, 93, 0)};
  for (int i = 0; i < 8; ++i) {
    const std::int32_t t = 10 + i * 384;
    events.push_back(NoteOn(t, 0, 60, 120));
    events.push_back(NoteOn(t, 1, 67, 120));
    events.push_back(NoteOff(t + 300, 0, 60));
    events.push_back(NoteOff(t + 300, 1, 67));
  }
  OfflineRig rig;
  rig.Play(rig.Load(events, 8 * 384));
  rig.RenderTo(1.0);
  ASSERT_GT(rig.Rms(0.0, 1.0), 1e-3) << "the song does not sound";
  float leftBefore = 0.0f;
  for (const float s : rig.audio.left) {
    leftBefore = std::max(leftBefore, std::fabs(s));
  }
  // Between two offline blocks nothing renders: the new synthesizer takes
  // over at once, and the old one is released here.
  rig.host->Board()->Install(Synthesizer::Load({kTestSoundFont}, kRate));
  const std::size_t from = rig.audio.left.size();
  rig.RenderTo(2.0);
  double left = 0.0, right = 0.0;
  for (std::size_t i = from; i < rig.audio.left.size(); ++i) {
    left = std::max(left, static_cast<double>(std::fabs(rig.audio.left[i])));
    right = std::max(right, static_cast<double>(std::fabs(rig.audio.right[i])));
  }
  EXPECT_GT(right, 0.01) << "the song did not go on";
  // Channel 2's own sound leaks a little to the left (its pan law); channel 1
  // at its default volume would be far louder.
  EXPECT_LT(left, 2.0 * leftBefore + 0.001)
      << "channel 1 sounds at its default volume: its controllers were not chased";
}

}  // namespace
TEST(PlayerBoard, TheHeardFrameWaitsForTheBufferedOutputAndNeverGoesBack) {
  // Positions and lyrics follow the frame heard. A buffered output (the
  // sound server's stream) plays what is rendered only later: the heard
  // frame is what it tells, never ahead of it and never going back.
  enum class Step { Render, Begin, Latency, End };
  struct Case {
    Step step;
    std::int64_t value;  // frames to render, or the latency told
    std::int64_t frame;  // next frame to render afterwards
    std::int64_t heard;  // frame heard afterwards
  };
  const Case steps[] = {
      {Step::Render, 512, 512, 512},     // no buffer: what is rendered is heard
      {Step::Begin, 0, 512, 512},        //
      {Step::Render, 512, 1024, 512},    // rendered, not heard yet
      {Step::Latency, 300, 1024, 724},   //
      {Step::Render, 512, 1536, 724},    //
      {Step::Latency, 1000, 1536, 724},  // a longer latency does not take it back
      {Step::Latency, 100, 1536, 1436},  //
      {Step::End, 0, 1536, 1536},        // closed: the rendered frame again
      {Step::Latency, 0, 1536, 1536},    // a late word from a closed stream
      {Step::Render, 64, 1600, 1600},    //
  };
  PlayerBoard board;
  std::vector<float> left(512), right(512);
  int n = 0;
  for (const Case& c : steps) {
    switch (c.step) {
      case Step::Render:
        board.Render(left.data(), right.data(), static_cast<int>(c.value));
        break;
      case Step::Begin:
        board.BeginBuffered(44100.0);
        break;
      case Step::Latency:
        board.SetLatency(c.value, false, 0.0);  // the server does not play yet
        break;
      case Step::End:
        board.EndBuffered();
        break;
    }
    EXPECT_EQ(board.Frame(), c.frame) << "step " << n;
    EXPECT_EQ(board.HeardFrame(), c.heard) << "step " << n;
    ++n;
  }
}

TEST(PlayerBoard, OnceTheServerPlaysTheHeardFrameMovesOnWithTheClockUpToWhatIsRendered) {
  // Between two writes the sound goes on: the lyrics must not wait for the
  // writing thread, which a busy machine wakes late. 1000 frames a second.
  PlayerBoard board;
  std::vector<float> left(2048), right(2048);
  board.BeginBuffered(1000.0);
  board.Render(left.data(), right.data(), 2048);
  board.SetLatency(1000, true, 10.0);  // heard at 10 s: frame 1048
  struct Read {
    double at;
    std::int64_t heard;
  };
  const Read carried[] = {
      {10.0, 1048},
      {10.5, 1548},
      {11.5, 2048},  // no further than rendered
      {10.6, 2048},  // an earlier moment read later does not take it back
  };
  for (const Read& r : carried) {
    EXPECT_EQ(board.HeardFrameAt(r.at), r.heard) << "at " << r.at;
  }
  // The server tells of a sound behind the clock: the heard frame stands
  // until the clock from the new word reaches it.
  board.Render(left.data(), right.data(), 1000);
  board.SetLatency(1500, true, 11.0);  // 1548 at 11 s
  EXPECT_EQ(board.HeardFrameAt(11.2), 2048);
  EXPECT_EQ(board.HeardFrameAt(11.6), 2148);
  // Not playing (the server stopped taking the stream): it stands still.
  board.SetLatency(500, false, 12.0);  // 2548
  EXPECT_EQ(board.HeardFrameAt(13.0), 2548);
  board.EndBuffered();
  EXPECT_EQ(board.HeardFrameAt(14.0), 3048);
}

}  // namespace tw::test
