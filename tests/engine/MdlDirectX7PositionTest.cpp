#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/Error.h"
#include "engine/MdlDirectX7.h"
#include "platform/dialogs/MsgBox.h"
#include "tests/engine/EngineFixture.h"

namespace tw {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
namespace Engine = MdlDirectX7;
using test::EngineTest;
using test::kTicksPerSecondAt120;

// Playing, pausing, seeking, and the song's time under its tempos.
struct DurationCase {
  std::int32_t length;
  double tempo;
  std::vector<TempoPoint> map;
  double seconds;
  std::int32_t whole;
};

TEST_F(EngineTest, DurationFollowsTheTempoAndRoundsTiesToEven) {
  const DurationCase cases[] = {
      {184320, 120.0, {}, 120.0, 120},
      {3840, 120.0, {}, 2.5, 2},
      {5376, 120.0, {}, 3.5, 4},
      {0, 120.0, {}, 0.0, 0},
      {1152, 90.0, {}, 1.0, 1},
      // The same tempo written twice is still one tempo.
      {3840, 120.0, {{0, 120.0}, {768, 120.0}}, 2.5, 2},
      // Two tempos: 1 s at 120, then 2 s at 60 (one tempo would give 2 s).
      {3072, 120.0, {{0, 120.0}, {1536, 60.0}}, 3.0, 3},
      // Several tempos at tick 0: the last one holds from 0.
      {1536, 60.0, {{0, 120.0}, {0, 60.0}, {768, 120.0}}, 1.5, 2},
  };
  Engine::InitPerformance();
  for (const DurationCase& c : cases) {
    fake->AddSong("/m/song.mid", c.length, c.tempo, c.map);
    Engine::LoadSong("/m/song.mid");
    EXPECT_DOUBLE_EQ(Engine::Duration(), c.seconds) << c.length << " ticks, " << c.map.size() << " points";
    EXPECT_EQ(Engine::GetDuration(), c.whole) << c.length << " ticks, " << c.map.size() << " points";
  }
}

TEST_F(EngineTest, PlaySongAfterAStopStartsAtPointOne) {
  StartWithSong("/m/a.mid", 3840);
  Engine::PlaySong();
  EXPECT_EQ(Engine::StartOffset(), 1);
  EXPECT_EQ(fake->PlayingFrom(), 1);
  EXPECT_THAT(fake->Calls(),
              ElementsAre("Segment[/m/a.mid].SetStartPoint(1)", "Performance1.PlaySegment(/m/a.mid,0,0)"));
}

TEST_F(EngineTest, PauseKeepsThePointReachedAndResumeGoesOnFromIt) {
  StartWithSong("/m/a.mid", 184320);
  fake->SetMusicTime(5000);
  Play();
  fake->Advance(10 * kTicksPerSecondAt120);
  EXPECT_EQ(Engine::GetPosition(), 10);

  Engine::PauseSong(true);
  EXPECT_EQ(Engine::StartOffset(), 15361);
  EXPECT_FALSE(fake->Playing());
  EXPECT_FALSE(window.Timer1);

  fake->Advance(50000);  // time passes while paused
  Engine::PauseSong(false);
  EXPECT_EQ(fake->PlayingFrom(), 15361);
  EXPECT_TRUE(window.Timer1);
  EXPECT_EQ(Engine::GetPosition(), 10);
  fake->Advance(3 * kTicksPerSecondAt120);
  EXPECT_EQ(Engine::GetPosition(), 13);

  // A second pause adds what was played since the resume.
  Engine::PauseSong(true);
  EXPECT_EQ(Engine::StartOffset(), 15361 + 3 * kTicksPerSecondAt120);
}

struct SeekCase {
  std::int32_t length;
  std::int32_t percent;
  std::int32_t point;
};

TEST_F(EngineTest, SeekWithRestartPlaysAgainFromTheNearestTick) {
  const SeekCase cases[] = {
      {1001, 50, 500},  // 500.5 goes to the even neighbour
      {1003, 50, 502},  // 501.5 likewise
      {1000, 0, 0},    {1000, 100, 1000}, {3, 50, 2}, {184320, 33, 60826},
  };
  for (const SeekCase& c : cases) {
    Renew();
    StartWithSong("/m/a.mid", c.length);
    Play();
    fake->ClearCalls();

    Engine::SeekSong(1, c.percent);

    const std::string label = std::to_string(c.length) + " ticks, " + std::to_string(c.percent) + " %";
    EXPECT_EQ(Engine::StartOffset(), c.point) << label;
    EXPECT_EQ(fake->PlayingFrom(), c.point) << label;
    EXPECT_THAT(fake->Calls(), ElementsAre("Performance1.Stop(/m/a.mid,State2,0,0)",
                                           "Segment[/m/a.mid].SetStartPoint(" + std::to_string(c.point) + ")",
                                           "Performance1.PlaySegment(/m/a.mid,0,0)"))
        << label;
    EXPECT_THAT(window.TimerSwitches, ElementsAre(false, true)) << label;
  }
}

TEST_F(EngineTest, SeekWhilePausedOnlyMovesThePoint) {
  StartWithSong("/m/a.mid", 1000);
  Play();
  fake->Advance(300);
  Engine::PauseSong(true);
  fake->ClearCalls();
  window.TimerSwitches.clear();

  Engine::SeekSong(0, 40);
  EXPECT_EQ(Engine::StartOffset(), 400);
  EXPECT_THAT(fake->Calls(), IsEmpty());
  EXPECT_THAT(window.TimerSwitches, IsEmpty());
  EXPECT_FALSE(fake->Playing());

  Engine::PauseSong(false);
  EXPECT_EQ(fake->PlayingFrom(), 400);

  // At 0 % the resume starts at point 0: no 0 becomes 1 here.
  Engine::PauseSong(true);
  Engine::SeekSong(0, 0);
  Engine::PauseSong(false);
  EXPECT_EQ(fake->PlayingFrom(), 0);
}

// A seek made while stopped waits for the next start of the same song (the
// same file, loaded again); any other song starts from its beginning, as does
// any song loaded while one plays or is paused.
TEST_F(EngineTest, SeekWhileStoppedAppliesToTheNextStartOfTheSameSongOnly) {
  struct CarryCase {
    const char* what;
    std::function<void()> before;  // from a.mid (1000 ticks) loaded, before the seek
    std::int16_t restart;
    std::int32_t percent;
    const char* next;  // the file loaded and played afterwards
    std::int32_t nextLength;
    std::int32_t from;
  };
  const auto play = [this] { Play(); };
  const auto pause = [this] {
    Play();
    fake->Advance(300);
    Engine::PauseSong(true);
  };
  const auto stop = [this] {
    Play();
    Engine::StopSong();
  };
  const CarryCase cases[] = {
      {"stopped, the same file", [] {}, 0, 50, "/m/a.mid", 1000, 500},
      {"stopped after playing, the same file", stop, 0, 30, "/m/a.mid", 1000, 300},
      {"stopped, 0 %, the same file", [] {}, 0, 0, "/m/a.mid", 1000, 1},
      {"stopped, another file", [] {}, 0, 50, "/m/b.mid", 40000, 1},
      {"stopped, the same file grown shorter than the point", [] {}, 0, 50, "/m/a.mid", 400, 1},
      {"playing, another file", play, 1, 50, "/m/b.mid", 40000, 1},
      {"playing, the same file", play, 1, 50, "/m/a.mid", 1000, 1},
      {"paused, another file", pause, 0, 40, "/m/b.mid", 40000, 1},
      {"paused, the same file", pause, 0, 40, "/m/a.mid", 1000, 1},
  };
  for (const CarryCase& c : cases) {
    SCOPED_TRACE(c.what);
    Renew();
    StartWithSong("/m/a.mid", 1000);
    c.before();
    Engine::SeekSong(c.restart, c.percent);
    fake->AddSong(c.next, c.nextLength);
    Engine::LoadSong(c.next);
    Engine::PlaySong();
    EXPECT_EQ(fake->PlayingFile(), c.next);
    EXPECT_EQ(fake->PlayingFrom(), c.from);
  }
}

// A paused song's point is for its resume only: a song loaded while it is
// paused starts from its beginning, and so does the paused one loaded again.
TEST_F(EngineTest, ThePausedPointIsNotCarriedIntoALoadedSong) {
  for (const char* next : {"/m/b.mid", "/m/a.mid"}) {
    SCOPED_TRACE(next);
    Renew();
    StartWithSong("/m/a.mid", 184320);
    fake->AddSong("/m/b.mid", 15360);
    Play();
    fake->Advance(10 * kTicksPerSecondAt120);
    Engine::PauseSong(true);
    ASSERT_EQ(Engine::StartOffset(), 15361);
    Engine::LoadSong(next);
    Engine::PlaySong();
    EXPECT_EQ(fake->PlayingFrom(), 1);
  }
}

// A seek whose song fails to load leaves the point for the song still loaded.
TEST_F(EngineTest, AFailedLoadKeepsTheSeekForTheSongStillLoaded) {
  StartWithSong("/m/a.mid", 1000);
  Engine::SeekSong(0, 50);
  EXPECT_THROW(Engine::LoadSong("/m/missing.mid"), Error);
  Engine::LoadSong("/m/a.mid");
  Engine::PlaySong();
  EXPECT_EQ(fake->PlayingFrom(), 500);
}

// Tempo points at or past a song's end change nothing that is heard: a song
// with one tempo before its end keeps the one-tempo formula and its halves
// going to even, whatever its map says after it.
TEST_F(EngineTest, TempoPointsAtOrPastTheEndDoNotCount) {
  struct EndPointCase {
    std::int32_t length;
    std::vector<TempoPoint> map;
    std::int32_t percent;
    std::int32_t point;
    double seconds;
  };
  const EndPointCase cases[] = {
      {25, {{0, 120.0}, {25, 60.0}}, 10, 2, 25.0 / 1536},  // 2.5 goes to 2
      {65, {{0, 120.0}, {65, 90.0}}, 10, 6, 65.0 / 1536},  // 6.5 goes to 6
      {25, {{0, 120.0}, {40, 60.0}}, 10, 2, 25.0 / 1536},  // past the end
      {1001, {{0, 120.0}, {1001, 60.0}, {5000, 30.0}}, 50, 500, 1001.0 / 1536},
      {1003, {{0, 120.0}, {2000, 60.0}}, 50, 502, 1003.0 / 1536},
      // A point inside the song still counts: 1 s at 120, then 1 s at 60.
      {2304, {{0, 120.0}, {1536, 60.0}, {2304, 30.0}}, 25, 768, 2.0},
  };
  for (const EndPointCase& c : cases) {
    const std::string label = std::to_string(c.length) + " ticks, " + std::to_string(c.percent) + " %";
    Renew();
    Engine::InitPerformance();
    fake->AddSong("/m/a.mid", c.length, 120.0, c.map);
    Engine::LoadSong("/m/a.mid");
    EXPECT_DOUBLE_EQ(Engine::Duration(), c.seconds) << label;
    Engine::SeekSong(0, c.percent);
    EXPECT_EQ(Engine::StartOffset(), c.point) << label;
  }
}

// A song of one tempo whose map also holds a point at or after its last tick
// (a tempo event written at the end of a track) is timed as one tempo: its
// seek points are percent of its length with halves to the even neighbour,
// as for any other song of one tempo. Counted, such a point sent them through
// seconds and back, where 2.5 and 6.5 ticks came out a hair above the tie.
struct EndPointCase {
  const char* what;
  std::int32_t length;
  std::vector<TempoPoint> map;
  std::int32_t percent;
  std::int32_t point;
};

TEST_F(EngineTest, SeekRoundingOfAOneTempoSongIgnoresTempoPointsAtOrAfterItsEnd) {
  const EndPointCase cases[] = {
      {"a point at the end, 2.5 ticks", 25, {{0, 120.0}, {25, 60.0}}, 10, 2},
      {"a point at the end, 6.5 ticks", 65, {{0, 120.0}, {65, 60.0}}, 10, 6},
      {"a point beyond the end", 25, {{0, 120.0}, {40, 90.0}}, 10, 2},
      {"points at and beyond the end", 65, {{0, 120.0}, {65, 60.0}, {100, 240.0}}, 10, 6},
      {"the same song without the point", 65, {{0, 120.0}}, 10, 6},
      {"a point at the end, 50 %", 1001, {{0, 120.0}, {1001, 60.0}}, 50, 500},
  };
  Engine::InitPerformance();
  for (const EndPointCase& c : cases) {
    fake->AddSong("/m/end.mid", c.length, 120.0, c.map);
    Engine::LoadSong("/m/end.mid");
    Engine::SeekSong(0, c.percent);
    EXPECT_EQ(Engine::StartOffset(), c.point) << c.what;
    EXPECT_DOUBLE_EQ(Engine::Duration(), c.length / 768.0 * 60.0 / 120.0) << c.what;
  }
}

TEST_F(EngineTest, SeekBeforeAnySongChangesNothing) {
  Engine::InitPerformance();
  fake->ClearCalls();
  for (std::int16_t restart : {std::int16_t{1}, std::int16_t{0}}) {
    EXPECT_NO_THROW(Engine::SeekSong(restart, 50));
  }
  EXPECT_THAT(fake->Calls(true), IsEmpty());
  EXPECT_THAT(window.TimerSwitches, IsEmpty());
  EXPECT_EQ(Engine::StartOffset(), 0);
}

// A song of two tempos: 1 s at 120 bpm (1536 ticks), then 2 s at 60 bpm.
class TwoTempoTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Engine::InitPerformance();
    fake->AddSong("/m/t.mid", 3072, 120.0, {{0, 120.0}, {1536, 60.0}});
    Engine::LoadSong("/m/t.mid");
  }
};

TEST_F(TwoTempoTest, SeekPercentIsOfTheSongsTime) {
  // Of 3 s: 0.75 s and 0.9 s fall in the first second at 120 bpm (1536 ticks
  // a second), 1.5 s and 2.25 s in the 60 bpm part after tick 1536.
  const SeekCase cases[] = {
      {3072, 0, 0}, {3072, 25, 1152}, {3072, 30, 1382}, {3072, 50, 1920}, {3072, 75, 2496}, {3072, 100, 3072},
  };
  for (const SeekCase& c : cases) {
    Engine::SeekSong(0, c.percent);
    EXPECT_EQ(Engine::StartOffset(), c.point) << c.percent;
  }
}

TEST_F(TwoTempoTest, PositionFollowsTheTempoChanges) {
  Engine::SeekSong(0, 50);  // 1.5 s in
  fake->SetMusicTime(100);
  Engine::PlaySong();
  EXPECT_EQ(Engine::GetPosition(), 2);  // 1.5 s, tie to even
  fake->Advance(1152);                  // 1.5 s more at 60 bpm reaches the end
  EXPECT_EQ(Engine::GetPosition(), 3);
  EXPECT_EQ(Engine::GetDuration(), 3);
}

}  // namespace
}  // namespace tw

namespace tw::test {
namespace {

// The words reach the window with the song they belong to, and their times
// on the clock the position is shown on.
TEST_F(EngineTest, LyricsAreTheLoadedSongsOnTheSongsClock) {
  EXPECT_TRUE(Engine::SongLyrics().empty()) << "before any song";
  Engine::InitPerformance();
  fake->AddSong("/m/sung.kar", 6144, 120.0, {{0, 120.0}, {1536, 60.0}});
  fake->SetSongWords("/m/sung.kar", {{768, "Hel", true, false}, {2304, "lo", false, false}});
  fake->AddSong("/m/plain.mid", 1536);
  Engine::LoadSong("/m/sung.kar");
  const std::vector<LyricSyllable> words = Engine::SongLyrics();
  ASSERT_EQ(words.size(), 2u);
  EXPECT_EQ(words[1].Text, "lo");
  EXPECT_DOUBLE_EQ(Engine::SecondsAt(words[0].Time), 0.5);
  EXPECT_DOUBLE_EQ(Engine::SecondsAt(words[1].Time), 2.0);  // 1 s at 120, then 1 s at 60
  Engine::LoadSong("/m/plain.mid");
  EXPECT_TRUE(Engine::SongLyrics().empty());
}

}  // namespace
}  // namespace tw::test

namespace tw::test {
namespace {

// A song whose own sound bank the platform refused plays all the same, and
// the user is told why it sounds other than its maker meant.
TEST_F(EngineTest, ARefusedSoundBankIsToldAndTheSongStillPlays) {
  Engine::InitPerformance();
  boxes.Clear();
  const std::string warning =
      "Il banco di suoni del brano è danneggiato: il brano suona con il SoundFont consueto.";
  fake->AddSong("/m/own.rmi", 3072);
  fake->SetBankWarning("/m/own.rmi", warning);
  fake->AddSong("/m/plain.mid", 3072);
  Engine::LoadSong("/m/own.rmi");
  ASSERT_EQ(boxes.Shown().size(), 1u);
  EXPECT_EQ(boxes.Shown()[0].Text, warning);
  EXPECT_EQ(boxes.Shown()[0].Title, "Attenzione");
  EXPECT_EQ(boxes.Shown()[0].Style, kVbInformation);
  Engine::PlaySong();
  EXPECT_TRUE(fake->Playing());
  Engine::LoadSong("/m/plain.mid");
  EXPECT_EQ(boxes.Shown().size(), 1u) << "a song whose bank is fine, or that has none, says nothing";
}

}  // namespace
}  // namespace tw::test
