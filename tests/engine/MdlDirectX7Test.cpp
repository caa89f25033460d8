/*
 * Checks the engine's start-up, port choice, song loading, stopping, error handling, volume and
 * notification reading through the EngineTest fixture over the recording fake platform. Each test
 * judges the engine by four things: the fake's call log and counters, the engine's state queries,
 * the fake window's timer switches and callbacks, and the message boxes recorded. Case tables are
 * looped, often with Renew between cases so object numbers such as Performance1 and Loader1 start
 * from 1 again. TearDown resets the engine after each test.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "common/Error.h"
#include "engine/MdlDirectX7.h"
#include "platform/dialogs/MsgBox.h"
#include "tests/engine/EngineFixture.h"

namespace tw {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;
namespace Engine = MdlDirectX7;
using test::EngineTest;
using test::FakeMusicPlatform;
using test::kWarning;

// Start-up, ports, loading, errors, volume and notifications.
TEST_F(EngineTest, InitPerformanceBuildsChoosesThePortAndArmsNotifications) {
  // The synthesizer is listed second, so the expected log reads both names before SetPort(2,1);
  // port numbers are one-based.
  fake->SetPortNames({"MIDI Through", "Microsoft Synthesizer"});
  Engine::InitPerformance();

  // The performance is created and initialised before any port query, and the notification type is
  // added before the event is made and its handle set.
  EXPECT_THAT(fake->Calls(true),
              ElementsAre("Dx.DirectMusicPerformanceCreate()", "Performance1.Init(20816)",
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

// The match compares whole names without regard to case, with spaces kept: a trailing or leading
// space, or a suffix such as " 2", fails. When two names match, the lower number wins. -1 means no
// port matched.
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
    // Renew gives each case a fresh platform, call log and box record, so a warning from one case
    // cannot be counted in the next.
    Renew();
    fake->SetPortNames(c.names);

    Engine::InitPerformance();

    const std::string label = ::testing::PrintToString(c.names);
    EXPECT_EQ(Engine::PortIndex(), c.expected) << label;
    EXPECT_EQ(fake->Port(), c.expected) << label;
    // Start-up reaches the notification handle even when no port matched or there are no ports at
    // all.
    EXPECT_THAT(fake->Calls(), Contains("Performance1.SetNotificationHandle(1)")) << label;
    // Only a failed search shows a box: the synthesizer warning under the warning title.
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

// Each StopSong builds a new performance and searches the ports again. One start-up plus two stops
// therefore gives three performances and three identical warnings.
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

  // Entry 0 is left empty so that list indexes equal port numbers; the four old entries are
  // replaced by three.
  EXPECT_THAT(ports, ElementsAre("", "Microsoft Synthesizer", "B"));
}

// With no port, listing the names raises kErrPlatform with its own text. Loading and playing still
// work afterwards.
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

// SelectPort changes only the current performance. The performance built at the next stop searches
// again and lands on the synthesizer at 1.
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

// Loading plays the segment from point 1 long enough to read the tempo, reads the length and the
// tempo map, then stops with State1. 184320 ticks at 1536 ticks a second give 120 s, and the
// offset is left at 0.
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

// Only the file name's last extension counts, in any case. "/m.mid/noext" fails because its dot is
// in a directory, ".midi" fails, and "x.sgt.MID" passes.
TEST_F(EngineTest, OnlyMidAndRmiExtensionsAreFlaggedAsStandardMidiFiles) {
  const std::pair<std::string, bool> cases[] = {
      {"/m/a.mid", true},  {"/m/A.Mid", true},      {"/m/b.rmi", true},      {"/m/B.RMI", true},
      {"/m/c.sgt", false}, {"/m/noext", false},     {"/m.mid/noext", false}, {"/m/a.midi", false},
      {"/m/amid", false},  {"/m/x.mid.sgt", false}, {"/m/x.sgt.MID", true},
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

// A loader is made for the failed load too, so the count is 2. The old song's 2.5 s (3840 / 1536)
// and its tempo stay loaded and playable.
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

// The one-tempo formula divides by the tempo measured at load.
TEST_F(EngineTest, LoadingASongMeasuredAtTempoZeroRaisesDivisionByZero) {
  Engine::InitPerformance();
  // A tempo of 0 turns the one-tempo division into kErrDivisionByZero while loading.
  fake->AddSong("/m/zero.mid", 768, 0.0);
  try {
    Engine::LoadSong("/m/zero.mid");
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.Number(), kErrDivisionByZero);
  }
}

// With no segment loaded, a stop issues no Stop call; it only switches the timer off once and
// builds Performance2 with its own notification handle 2.
TEST_F(EngineTest, StopBeforeAnySongBuildsANewPerformanceOnly) {
  Engine::InitPerformance();
  fake->ClearCalls();
  Engine::StopSong();
  EXPECT_THAT(fake->Calls(),
              ElementsAre("Dx.DirectMusicPerformanceCreate()", "Performance2.Init(20816)",
                          "Performance2.SetPort(1,1)", "Performance2.AddNotificationType(5)",
                          "Dx.CreateEvent(receiver)", "Performance2.SetNotificationHandle(2)"));
  EXPECT_THAT(window.TimerSwitches, ElementsAre(false));
  EXPECT_THAT(boxes.Shown(), IsEmpty());
}

// The restarting seek sets the point to 1920. The stop then uses State3, clears the point to 0,
// turns the timer off and builds a second performance.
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

// Stop shows its own failure in a box under the application title rather than raising it. A
// failing Stop leaves the 1920 point and the old performance. A failure while rebuilding still
// finds the point already cleared.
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

// Each case makes one named platform step fail once. The call must raise kErrPlatform with the
// fake's text, must not switch the timer on, and must show no box.
TEST_F(EngineTest, OtherOperationsPassPlatformErrorsToTheirCaller) {
  std::vector<std::string> ports;
  const FailingCall cases[] = {
      {"DirectMusicPerformanceCreate", [] { Engine::InitPerformance(); }},
      {"GetPortName", [&] { Engine::GetPortNames(ports); }},
      {"SetPort", [] { Engine::SelectPort(1); }},
      {"GetTempo", [] { Engine::LoadSong("/m/a.mid"); }},
      {"PlaySegment", [] { Engine::PlaySong(); }},
      {"GetMusicTime", [] { Engine::PauseSong(true); }},
      {"PlaySegment", [] { Engine::PauseSong(false); }},
      {"Stop", [] { Engine::SeekSong(1, 50); }},
      {"GetLength", [] { Engine::SeekSong(0, 50); }},
      {"SetMasterVolume", [] { Engine::SetVolume(50); }},
      {"GetStartTime", [] { Engine::GetPosition(); }},
  };
  // There is no Renew here, so each case starts a new engine over the same fake and its numbering
  // keeps rising.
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
    // Clears any armed failure the call never reached, so it cannot fire during the next case's
    // set-up.
    fake->ClearFailures();
  }
  EXPECT_THAT(boxes.Shown(), IsEmpty());
}

// Before InitPerformance there is no performance, so each of these raises kErrObjectNotSet.
TEST_F(EngineTest, OperationsBeforeStartUpRaiseObjectNotSet) {
  const std::function<void()> calls[] = {
      [] { Engine::PlaySong(); },    [] { Engine::PauseSong(true); }, [] { Engine::SetVolume(50); },
      [] { Engine::GetPosition(); }, [] { Engine::SelectPort(1); },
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
  // ResetForTests removes the installed platform, so start-up has nothing to build on and fails
  // with kErrPlatform.
  Engine::ResetForTests();
  try {
    Engine::InitPerformance();
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.Number(), kErrPlatform);
  }
}

// The pairs fit -2500 + 35 × level hundredths: 50 gives -750, 100 gives 1000, and 255 gives 6425.
TEST_F(EngineTest, VolumeLevelsMapToHundredthsOfADecibel) {
  const std::pair<std::uint8_t, std::int32_t> cases[] = {
      {0, -2500}, {50, -750}, {100, 1000}, {255, 6425}, {1, -2465}};
  Engine::InitPerformance();
  for (const auto& [level, hundredths] : cases) {
    Engine::SetVolume(level);
    EXPECT_EQ(fake->Volume(), hundredths) << int{level};
  }
  // A new performance starts at the platform's own level.
  Engine::StopSong();
  // After a stop the fake reports no level set on the new performance.
  EXPECT_EQ(fake->Volume(), std::nullopt);
}

// A queued start and the song's end raise two signals, each calling back with channel 1, the
// handle of Performance1.
TEST_F(EngineTest, EachNotificationSignalsTheWindowAndIsReadOnce) {
  StartWithSong("/m/a.mid", 3840);
  Play();
  fake->QueueNotification(kSegmentStarted);
  ASSERT_TRUE(fake->EndSong());

  EXPECT_EQ(fake->DeliverSignals(), 2);
  EXPECT_THAT(window.Callbacks, ElementsAre(1, 1));

  const auto read = [] {
    const EngineNotification n = Engine::ReadNotification();
    const auto* record = std::get_if<DMUS_NOTIFICATION_PMSG>(&n);
    return record != nullptr ? std::optional<DMUS_NOTIFICATION_PMSG>(*record) : std::nullopt;
  };
  std::optional<DMUS_NOTIFICATION_PMSG> record = read();
  ASSERT_TRUE(record);
  EXPECT_EQ(record->NotificationOption, kSegmentStarted);
  record = read();
  ASSERT_TRUE(record);
  EXPECT_EQ(record->NotificationOption, kSegmentEnded);
  EXPECT_EQ(record->NotificationType, kNotifySegment);

  // Each read takes one record in queue order; an empty queue reads as NothingQueued rather than
  // an error.
  EXPECT_TRUE(std::holds_alternative<NothingQueued>(Engine::ReadNotification()));

  // After a stop the new performance reports on a channel of its own.
  Engine::StopSong();
  Play();
  fake->EndSong();
  fake->DeliverSignals();
  // Performance2's handle makes the third callback carry 2.
  EXPECT_THAT(window.Callbacks, ElementsAre(1, 1, 2));
}

// The platform says its news for the user as the error of the read; the
// engine hands it over as a value with its number and words, and a refused
// song bank under the warning's title. Nothing is shown by the engine, and
// the notification queued behind the news is the next read's.
TEST_F(EngineTest, ThePlatformsNewsIsHandedOverAsANotice) {
  // The title is empty for plain news and "Attenzione" only for a refused song bank.
  struct Case {
    const char* what;
    int number;
    const char* title;
  };
  const Case cases[] = {
      {"no sound left", kErrNoSound, ""},
      {"another SoundFont plays", kErrPlatform, ""},
      {"the song's bank refused", kErrSongBankRefused, "Attenzione"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartWithSong("/m/a.mid", 3840);
    Play();
    ASSERT_TRUE(fake->EndSong());
    // Only the next read of the notification message throws, so the queued end record stays for
    // the read after it.
    fake->RaiseOnce("GetNotificationPMSG", [&c] { throw Error(c.number, std::string("news: ") + c.what); });
    const EngineNotification news = Engine::ReadNotification();
    const auto* notice = std::get_if<EngineNotice>(&news);
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->Number, c.number);
    EXPECT_EQ(notice->Text, std::string("news: ") + c.what);
    EXPECT_EQ(notice->Title, c.title);
    const EngineNotification next = Engine::ReadNotification();
    const auto* record = std::get_if<DMUS_NOTIFICATION_PMSG>(&next);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->NotificationOption, kSegmentEnded);
  }
  // The engine only returns the notices; showing them is left to its caller.
  EXPECT_THAT(boxes.Shown(), IsEmpty());
}

TEST_F(EngineTest, WithoutAWindowTheEngineStillPlays) {
  Engine::SetEngineWindow(nullptr);
  StartWithSong("/m/a.mid", 3840);
  Engine::PlaySong();
  Engine::PauseSong(true);
  Engine::PauseSong(false);
  Engine::StopSong();
  // The performance built by StopSong is initialised with 0 and given an event with no receiver,
  // since no window was set.
  EXPECT_THAT(fake->Calls(true), Contains("Performance2.Init(0)"));
  EXPECT_THAT(fake->Calls(true), Contains("Dx.CreateEvent(none)"));
  EXPECT_THAT(window.TimerSwitches, IsEmpty());
}
}  // namespace
}  // namespace tw
