#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/Error.h"
#include "engine/MdlDirectX7.h"
#include "platform/dialogs/MsgBox.h"
#include "support/FakeMusicPlatform.h"
#include "support/MsgBoxRecorder.h"

namespace tw {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;
namespace Engine = MdlDirectX7;
using test::FakeEngineWindow;
using test::FakeMusicPlatform;

constexpr const char* kWarning = "Non sono riuscito a trovare la porta MICROSOFT SYNTHESIZER.";
constexpr std::int32_t kTicksPerSecondAt120 = 1536;

class EngineTest : public ::testing::Test {
protected:
  void SetUp() override { Renew(); }
  void TearDown() override { Engine::ResetForTests(); }

  // A fresh platform and engine, numbering from 1 again.
  void Renew() {
    fake = std::make_unique<FakeMusicPlatform>();
    fake->Install();
    Engine::SetEngineWindow(&window);
    window.TimerSwitches.clear();
    boxes.Clear();
  }

  // A started engine with song `name` loaded, the record cleared.
  void StartWithSong(const std::string& name, std::int32_t length, double tempo = 120.0) {
    Engine::InitPerformance();
    fake->AddSong(name, length, tempo);
    Engine::LoadSong(name);
    fake->ClearCalls();
    window.TimerSwitches.clear();
  }

  // Plays from the engine's offset the way the window does (timer on by the caller).
  void Play() {
    Engine::PlaySong();
    window.SetTimer1Enabled(true);
    window.TimerSwitches.clear();
  }

  MsgBoxRecorder boxes;
  std::unique_ptr<FakeMusicPlatform> fake;
  FakeEngineWindow window;
};

TEST_F(EngineTest, InitPerformanceBuildsChoosesThePortAndArmsNotifications) {
  fake->SetPortNames({"MIDI Through", "Microsoft Synthesizer"});
  Engine::InitPerformance();

  EXPECT_THAT(fake->Calls(true), ElementsAre("Dx.DirectMusicPerformanceCreate()", "Performance1.Init(20816)",
                                            "Performance1.GetPortCount()", "Performance1.GetPortCount()",
                                            "Performance1.GetPortName(1)", "Performance1.GetPortName(2)",
                                            "Performance1.SetPort(2,1)", "Performance1.AddNotificationType(5)",
                                            "Dx.CreateEvent(receiver)", "Performance1.SetNotificationHandle(1)"));
  EXPECT_EQ(Engine::PortIndex(), 2);
  EXPECT_THAT(boxes.Shown(), IsEmpty());
}

struct PortCase {
  std::vector<std::string> names;
  std::int32_t expected;
};

TEST_F(EngineTest, PortSearchMatchesTheWholeNameInUpperCaseAndTheFirstWins) {
  const PortCase cases[] = {
      {{"Microsoft Synthesizer"}, 1},
      {{"A", "MICROSOFT SYNTHESIZER"}, 2},
      {{"microsoft synthesizer", "Microsoft Synthesizer"}, 1},
      {{"Microsoft Synthesizer ", "A"}, -1},
      {{"A", "Microsoft Synthesizer 2", "microsoft SYNTHESIZER"}, 3},
      {{" Microsoft Synthesizer"}, -1},
      {{"Other"}, -1},
      {{}, -1},  // no port at all: start-up still goes on, on the default port
  };
  for (const PortCase& c : cases) {
    Renew();
    fake->SetPortNames(c.names);

    Engine::InitPerformance();

    const std::string label = ::testing::PrintToString(c.names);
    EXPECT_EQ(Engine::PortIndex(), c.expected) << label;
    EXPECT_EQ(fake->Port(), c.expected) << label;
    EXPECT_THAT(fake->Calls(), Contains("Performance1.SetNotificationHandle(1)")) << label;
    if (c.expected == -1) {
      ASSERT_EQ(boxes.Shown().size(), 1u) << label;
      EXPECT_EQ(boxes.Shown()[0].Text, kWarning);
      EXPECT_EQ(boxes.Shown()[0].Title, "Attenzione");
      EXPECT_EQ(boxes.Shown()[0].Style, kVbInformation);
    } else {
      EXPECT_THAT(boxes.Shown(), IsEmpty()) << label;
    }
  }
}

TEST_F(EngineTest, MissingSynthesizerIsWarnedAgainAtEveryStop) {
  fake->SetPortNames({"Other"});
  Engine::InitPerformance();
  Engine::StopSong();
  Engine::StopSong();

  EXPECT_EQ(boxes.Texts(), std::vector<std::string>(3, kWarning));
  EXPECT_EQ(fake->PerformancesMade(), 3);
  EXPECT_EQ(fake->Port(), -1);
}

TEST_F(EngineTest, GetPortNamesIsOneBasedAndReplacesWhatTheListHeld) {
  fake->SetPortNames({"Microsoft Synthesizer", "B"});
  Engine::InitPerformance();
  std::vector<std::string> ports{"old", "old", "old", "old"};

  Engine::GetPortNames(ports);

  EXPECT_THAT(ports, ElementsAre("", "Microsoft Synthesizer", "B"));
}

TEST_F(EngineTest, GetPortNamesWithNoPortFailsClearly) {
  fake->SetPortNames({});
  Engine::InitPerformance();
  std::vector<std::string> ports;
  try {
    Engine::GetPortNames(ports);
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.Number(), kErrPlatform);
    EXPECT_EQ(e.Description(), "Nessuna porta MIDI di uscita disponibile.");
  }
  // The engine stays usable on the default port.
  fake->AddSong("/m/a.mid", 3840);
  Engine::LoadSong("/m/a.mid");
  Engine::PlaySong();
  EXPECT_TRUE(fake->Playing());
}

TEST_F(EngineTest, SelectedPortLastsUntilTheNextStop) {
  fake->SetPortNames({"Microsoft Synthesizer", "B"});
  StartWithSong("/m/a.mid", 3840);
  Engine::SelectPort(2);
  EXPECT_THAT(fake->Calls(), ElementsAre("Performance1.SetPort(2,1)"));
  EXPECT_EQ(Engine::PortIndex(), 2);

  Play();
  ASSERT_TRUE(fake->EndSong());
  Engine::StopSong();  // what the window does at the end of a song

  EXPECT_EQ(Engine::PortIndex(), 1);
  EXPECT_EQ(fake->PerformancesMade(), 2);
  EXPECT_EQ(fake->Port(), 1);
}

TEST_F(EngineTest, LoadSongMeasuresAndStopsTheSong) {
  Engine::InitPerformance();
  fake->AddSong("/m/a.mid", 184320, 120.0);
  fake->ClearCalls();

  Engine::LoadSong("/m/a.mid");

  EXPECT_THAT(fake->Calls(true),
              ElementsAre("Dx.DirectMusicLoaderCreate()", "Loader1.LoadSegment(/m/a.mid)",
                          "Segment[/m/a.mid].SetStandardMidiFile()", "Performance1.SetMasterAutoDownload(1)",
                          "Segment[/m/a.mid].SetAutoDownloadEnable(1)", "Segment[/m/a.mid].SetStartPoint(1)",
                          "Performance1.PlaySegment(/m/a.mid,0,0)", "Performance1.GetTempo(0,0)",
                          "Segment[/m/a.mid].GetLength()", "Segment[/m/a.mid].GetTempoMap()",
                          "Performance1.Stop(/m/a.mid,State1,0,0)"));
  EXPECT_FALSE(fake->Playing());
  EXPECT_TRUE(Engine::HasSegment());
  EXPECT_EQ(Engine::Tempo(), 120.0);
  EXPECT_EQ(Engine::Duration(), 120.0);
  EXPECT_EQ(Engine::StartOffset(), 0);
}

TEST_F(EngineTest, LoadingAnotherSongStopsTheOneThatPlays) {
  StartWithSong("/m/a.mid", 3840);
  Play();
  fake->AddSong("/m/b.mid", 5376);
  Engine::LoadSong("/m/b.mid");
  EXPECT_FALSE(fake->Playing());
  Engine::PlaySong();
  EXPECT_EQ(fake->PlayingFile(), "/m/b.mid");
}

TEST_F(EngineTest, OnlyMidAndRmiExtensionsAreFlaggedAsStandardMidiFiles) {
  const std::pair<std::string, bool> cases[] = {
      {"/m/a.mid", true},   {"/m/A.Mid", true},     {"/m/b.rmi", true},      {"/m/B.RMI", true},
      {"/m/c.sgt", false},  {"/m/noext", false},    {"/m.mid/noext", false}, {"/m/a.midi", false},
      {"/m/amid", false},   {"/m/x.mid.sgt", false}, {"/m/x.sgt.MID", true},
  };
  Engine::InitPerformance();
  for (const auto& [name, flagged] : cases) {
    fake->AddSong(name, 768);
    fake->ClearCalls();
    Engine::LoadSong(name);
    const std::string flag = "Segment[" + name + "].SetStandardMidiFile()";
    if (flagged) {
      EXPECT_THAT(fake->Calls(), Contains(flag)) << name;
    } else {
      EXPECT_THAT(fake->Calls(), Not(Contains(flag))) << name;
    }
  }
}

TEST_F(EngineTest, FailedLoadKeepsThePreviousSong) {
  StartWithSong("/m/a.mid", 3840, 120.0);
  try {
    Engine::LoadSong("/m/missing.mid");
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.Number(), kErrFileNotFound);
  }
  EXPECT_EQ(fake->LoadersMade(), 2);
  EXPECT_EQ(Engine::Duration(), 2.5);
  EXPECT_EQ(Engine::Tempo(), 120.0);
  Engine::PlaySong();
  EXPECT_EQ(fake->PlayingFile(), "/m/a.mid");
}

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
  EXPECT_THAT(fake->Calls(), ElementsAre("Segment[/m/a.mid].SetStartPoint(1)", "Performance1.PlaySegment(/m/a.mid,0,0)"));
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
      {1000, 0, 0},     {1000, 100, 1000}, {3, 50, 2}, {184320, 33, 60826},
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
    const char* next;              // the file loaded and played afterwards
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
      {25, {{0, 120.0}, {25, 60.0}}, 10, 2, 25.0 / 1536},   // 2.5 goes to 2
      {65, {{0, 120.0}, {65, 90.0}}, 10, 6, 65.0 / 1536},   // 6.5 goes to 6
      {25, {{0, 120.0}, {40, 60.0}}, 10, 2, 25.0 / 1536},   // past the end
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

// The one-tempo formula divides by the tempo measured at load.
TEST_F(EngineTest, LoadingASongMeasuredAtTempoZeroRaisesDivisionByZero) {
  Engine::InitPerformance();
  fake->AddSong("/m/zero.mid", 768, 0.0);
  try {
    Engine::LoadSong("/m/zero.mid");
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.Number(), kErrDivisionByZero);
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

TEST_F(EngineTest, StopBeforeAnySongBuildsANewPerformanceOnly) {
  Engine::InitPerformance();
  fake->ClearCalls();
  Engine::StopSong();
  EXPECT_THAT(fake->Calls(), ElementsAre("Dx.DirectMusicPerformanceCreate()", "Performance2.Init(20816)",
                                        "Performance2.SetPort(1,1)", "Performance2.AddNotificationType(5)",
                                        "Dx.CreateEvent(receiver)", "Performance2.SetNotificationHandle(2)"));
  EXPECT_THAT(window.TimerSwitches, ElementsAre(false));
  EXPECT_THAT(boxes.Shown(), IsEmpty());
}

TEST_F(EngineTest, StopStopsTheSongAndClearsThePoint) {
  StartWithSong("/m/a.mid", 3840);
  Play();
  Engine::SeekSong(1, 50);
  Engine::StopSong();
  EXPECT_FALSE(fake->Playing());
  EXPECT_EQ(Engine::StartOffset(), 0);
  EXPECT_FALSE(window.Timer1);
  EXPECT_THAT(fake->Calls(), Contains("Performance1.Stop(/m/a.mid,State3,0,0)"));
  EXPECT_EQ(fake->PerformancesMade(), 2);
}

TEST_F(EngineTest, StopShowsItsErrorAndSkipsTheRest) {
  const std::string failing[] = {"Stop", "DirectMusicPerformanceCreate", "SetPort"};
  for (const std::string& operation : failing) {
    Renew();
    StartWithSong("/m/a.mid", 3840);
    Play();
    Engine::SeekSong(0, 50);
    fake->FailOnce(operation);

    Engine::StopSong();

    ASSERT_EQ(boxes.Shown().size(), 1u) << operation;
    EXPECT_EQ(boxes.Shown()[0].Text, FakeMusicPlatform::FailureText(operation));
    EXPECT_EQ(boxes.Shown()[0].Style, kVbInformation);
    EXPECT_EQ(boxes.Shown()[0].Title, kAppTitle);
    if (operation == "Stop") {
      EXPECT_EQ(Engine::StartOffset(), 1920) << "the point is kept";
      EXPECT_EQ(fake->PerformancesMade(), 1) << "no new performance";
    } else {
      EXPECT_EQ(Engine::StartOffset(), 0) << operation;
    }
  }
}

struct FailingCall {
  std::string operation;
  std::function<void()> call;
};

TEST_F(EngineTest, OtherOperationsPassPlatformErrorsToTheirCaller) {
  std::vector<std::string> ports;
  DMUS_NOTIFICATION_PMSG record;
  const FailingCall cases[] = {
      {"DirectMusicPerformanceCreate", [] { Engine::InitPerformance(); }},
      {"GetPortName", [&] { Engine::GetPortNames(ports); }},
      {"SetPort", [] { Engine::SelectPort(1); }},
      {"GetNotificationPMSG", [&] { Engine::ReadNotification(record); }},
      {"GetTempo", [] { Engine::LoadSong("/m/a.mid"); }},
      {"PlaySegment", [] { Engine::PlaySong(); }},
      {"GetMusicTime", [] { Engine::PauseSong(true); }},
      {"PlaySegment", [] { Engine::PauseSong(false); }},
      {"Stop", [] { Engine::SeekSong(1, 50); }},
      {"GetLength", [] { Engine::SeekSong(0, 50); }},
      {"SetMasterVolume", [] { Engine::SetVolume(50); }},
      {"GetStartTime", [] { Engine::GetPosition(); }},
  };
  for (const FailingCall& c : cases) {
    StartWithSong("/m/a.mid", 3840);
    Play();
    fake->FailOnce(c.operation);
    try {
      c.call();
      ADD_FAILURE() << "no error from " << c.operation;
    } catch (const Error& e) {
      EXPECT_EQ(e.Number(), kErrPlatform) << c.operation;
      EXPECT_EQ(e.Description(), FakeMusicPlatform::FailureText(c.operation));
    }
    EXPECT_THAT(window.TimerSwitches, Not(Contains(true))) << c.operation;
    fake->ClearFailures();
  }
  EXPECT_THAT(boxes.Shown(), IsEmpty());
}

TEST_F(EngineTest, OperationsBeforeStartUpRaiseObjectNotSet) {
  const std::function<void()> calls[] = {
      [] { Engine::PlaySong(); },        [] { Engine::PauseSong(true); },
      [] { Engine::SetVolume(50); },     [] { Engine::GetPosition(); },
      [] { Engine::SelectPort(1); },
  };
  for (const auto& call : calls) {
    try {
      call();
      ADD_FAILURE() << "no error";
    } catch (const Error& e) {
      EXPECT_EQ(e.Number(), kErrObjectNotSet);
    }
  }
}

TEST_F(EngineTest, WithoutAPlatformInitPerformanceFails) {
  Engine::ResetForTests();
  try {
    Engine::InitPerformance();
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.Number(), kErrPlatform);
  }
}

TEST_F(EngineTest, VolumeLevelsMapToHundredthsOfADecibel) {
  const std::pair<std::uint8_t, std::int32_t> cases[] = {{0, -2500}, {50, -750}, {100, 1000}, {255, 6425}, {1, -2465}};
  Engine::InitPerformance();
  for (const auto& [level, hundredths] : cases) {
    Engine::SetVolume(level);
    EXPECT_EQ(fake->Volume(), hundredths) << int{level};
  }
  // A new performance starts at the platform's own level.
  Engine::StopSong();
  EXPECT_EQ(fake->Volume(), std::nullopt);
}

TEST_F(EngineTest, EachNotificationSignalsTheWindowAndIsReadOnce) {
  StartWithSong("/m/a.mid", 3840);
  Play();
  fake->QueueNotification(kSegmentStarted);
  ASSERT_TRUE(fake->EndSong());

  EXPECT_EQ(fake->DeliverSignals(), 2);
  EXPECT_THAT(window.Callbacks, ElementsAre(1, 1));

  DMUS_NOTIFICATION_PMSG record;
  Engine::ReadNotification(record);
  EXPECT_EQ(record.NotificationOption, kSegmentStarted);
  Engine::ReadNotification(record);
  EXPECT_EQ(record.NotificationOption, kSegmentEnded);
  EXPECT_EQ(record.NotificationType, kNotifySegment);

  DMUS_NOTIFICATION_PMSG untouched;
  untouched.NotificationOption = 77;
  Engine::ReadNotification(untouched);
  EXPECT_EQ(untouched.NotificationOption, 77);

  // After a stop the new performance reports on a channel of its own.
  Engine::StopSong();
  Play();
  fake->EndSong();
  fake->DeliverSignals();
  EXPECT_THAT(window.Callbacks, ElementsAre(1, 1, 2));
}

TEST_F(EngineTest, WithoutAWindowTheEngineStillPlays) {
  Engine::SetEngineWindow(nullptr);
  StartWithSong("/m/a.mid", 3840);
  Engine::PlaySong();
  Engine::PauseSong(true);
  Engine::PauseSong(false);
  Engine::StopSong();
  EXPECT_THAT(fake->Calls(true), Contains("Performance2.Init(0)"));
  EXPECT_THAT(fake->Calls(true), Contains("Dx.CreateEvent(none)"));
  EXPECT_THAT(window.TimerSwitches, IsEmpty());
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
  fake->Advance(1152);                    // 1.5 s more at 60 bpm reaches the end
  EXPECT_EQ(Engine::GetPosition(), 3);
  EXPECT_EQ(Engine::GetDuration(), 3);
}

}  // namespace
}  // namespace tw
