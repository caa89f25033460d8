// The transport commands, the end of a song and the play list's keys and
// double clicks, driven with real mouse and key events over the fake platform.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QTimer>
#include <functional>
#include <new>
#include <optional>
#include <stdexcept>

#include "common/Error.h"
#include "tests/app/window/TransportFixture.h"

namespace tw::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Text of the box shown when Play, Enter or Delete finds no row selected; the tests compare box
// texts against it.
constexpr const char* kSelectSong = "Selezionare una musica";
// Text of the box shown when Pause is clicked with nothing playing, as the StoppedPause row
// expects.
constexpr const char* kPlayFirst = "Devi prima suonare una musica";

// --- The transitions of the transport state --------------------------------

enum class From { Stopped, Playing, Paused };

// One row of the transition table: a starting state, an event, and what must follow it (toggle
// state, box texts, the file playing, its start point in ticks, whether the port box is enabled,
// and the Value writes in the order the toggles announce them).
struct TransitionCase {
  const char* name;
  From from;
  std::function<void(TransportTest&)> event;
  const char* state;
  std::vector<std::string> messages;
  // The start point of a fresh entry is 1, because songs start at tick 1; a resumed song starts
  // from kPausedAt.
  const char* playing;  // the file that plays afterwards; "" nothing
  std::int32_t from_;   // its start point; 0 when nothing plays
  bool portEnabled;
  std::vector<std::string> writes;  // the Values written by code, in order
};
// Gives gtest the case name to print in failure messages instead of the struct's raw bytes.
void PrintTo(const TransitionCase& c, std::ostream* os) { *os << c.name; }

void ClickStop(TransportTest& t) { TransportTest::Click(t.window->CmdStop); }
void ClickPause(TransportTest& t) { TransportTest::Click(t.window->CmdPause); }
// Row 1 is selected first so that Play has a selection to act on; the Enter helper below does the
// same.
void ClickPlayOnRow1(TransportTest& t) {
  t.ClickRow(1);
  TransportTest::Click(t.window->CmdPlay);
}
void DoubleClickRow1(TransportTest& t) { t.DoubleClickRow(1); }
void EnterOnRow1(TransportTest& t) {
  t.ClickRow(1);
  t.PressKey(Qt::Key_Return);
}

// a.mid played from the start, 10 s in (15360 ticks from point 1), pauses at 15361.
constexpr std::int32_t kPausedAt = 1 + 10 * kTicksPerSecondAt120;

// The Stop command writes all three toggles in this order, even when already stopped (the
// StoppedStop row).
const std::vector<std::string> kStopWrites = {"Stop=-1", "Play=0", "Pause=0"};
// Starting an entry from stopped or playing clears Stop and Pause before setting Play.
const std::vector<std::string> kPlayEntryWrites = {"Stop=0", "Pause=0", "Play=-1"};

class TransitionTest : public TransportTest, public ::testing::WithParamInterface<TransitionCase> {};

// Reaches the starting state through real events: Playing is a.mid double-clicked and advanced 10
// s, and Paused is that followed by a Pause click, so a resume must start from kPausedAt.
TEST_P(TransitionTest, EndsInTheStateOfTheTable) {
  const TransitionCase& c = GetParam();
  MakeList({"a.mid", "b.mid", "c.mid"});
  if (c.from != From::Stopped) {
    DoubleClickRow(0);
    ASSERT_EQ(PlayingName(), "a.mid");
    fake.Advance(10 * kTicksPerSecondAt120);
  }
  if (c.from == From::Paused) {
    Click(window->CmdPause);
    ASSERT_EQ(State(), "Paused");
  }
  // Drops any box raised while reaching the starting state, so only the event's boxes are
  // compared.
  boxes.Clear();

  // The hooks are connected after the setup, so only the writes made by the event are recorded.
  std::vector<std::string> writes;
  const std::pair<ImgBtn*, const char*> buttons[] = {
      {window->CmdPlay, "Play"}, {window->CmdPause, "Pause"}, {window->CmdStop, "Stop"}};
  for (const auto& [button, name] : buttons) {
    QObject::connect(button, &ImgBtn::PropertyChanged, window.get(),
                     [&writes, b = button, n = std::string(name)](const std::string& key) {
                       if (key == "Value") writes.push_back(n + "=" + std::to_string(b->Value()));
                     });
  }

  c.event(*this);

  EXPECT_EQ(State(), c.state);
  EXPECT_EQ(boxes.Texts(), c.messages);
  EXPECT_EQ(PlayingName(), c.playing);
  // The start point is checked only when something plays; an empty expected name means nothing
  // does.
  if (*c.playing != '\0') {
    EXPECT_EQ(fake.PlayingFrom(), c.from_);
  }
  EXPECT_EQ(window->CmbPort->isEnabled(), c.portEnabled);
  EXPECT_EQ(writes, c.writes);
}

// The three paused rows with row 1 selected (Play, double click, Enter) resume a.mid from
// kPausedAt rather than starting b.mid. Pausing or playing disables the port box; only the rows
// ending Stopped leave it enabled.
INSTANTIATE_TEST_SUITE_P(
    Transport, TransitionTest,
    ::testing::Values(
        TransitionCase{"StoppedStop", From::Stopped, ClickStop, "Stopped", {}, "", 0, true, kStopWrites},
        TransitionCase{"PlayingStop", From::Playing, ClickStop, "Stopped", {}, "", 0, true, kStopWrites},
        TransitionCase{"PausedStop", From::Paused, ClickStop, "Stopped", {}, "", 0, true, kStopWrites},
        TransitionCase{
            "StoppedPause", From::Stopped, ClickPause, "Stopped", {kPlayFirst}, "", 0, true, {"Pause=0"}},
        TransitionCase{
            "PlayingPause", From::Playing, ClickPause, "Paused", {}, "", 0, false, {"Stop=0", "Play=0"}},
        TransitionCase{"PausedPause",
                       From::Paused,
                       ClickPause,
                       "Playing",
                       {},
                       "a.mid",
                       kPausedAt,
                       false,
                       {"Stop=0", "Play=-1"}},
        TransitionCase{"PausedPlay",
                       From::Paused,
                       ClickPlayOnRow1,
                       "Playing",
                       {},
                       "a.mid",
                       kPausedAt,
                       false,
                       {"Pause=0", "Stop=0", "Play=-1"}},
        TransitionCase{"PausedDoubleClick",
                       From::Paused,
                       DoubleClickRow1,
                       "Playing",
                       {},
                       "a.mid",
                       kPausedAt,
                       false,
                       {"Pause=0", "Stop=0", "Play=-1"}},
        TransitionCase{"PausedEnter",
                       From::Paused,
                       EnterOnRow1,
                       "Playing",
                       {},
                       "a.mid",
                       kPausedAt,
                       false,
                       {"Pause=0", "Stop=0", "Play=-1"}},
        TransitionCase{"StoppedPlay",
                       From::Stopped,
                       ClickPlayOnRow1,
                       "Playing",
                       {},
                       "b.mid",
                       1,
                       false,
                       kPlayEntryWrites},
        TransitionCase{"StoppedDoubleClick",
                       From::Stopped,
                       DoubleClickRow1,
                       "Playing",
                       {},
                       "b.mid",
                       1,
                       false,
                       kPlayEntryWrites},
        TransitionCase{"PlayingPlay",
                       From::Playing,
                       ClickPlayOnRow1,
                       "Playing",
                       {},
                       "b.mid",
                       1,
                       false,
                       kPlayEntryWrites},
        TransitionCase{
            "PlayingEnter", From::Playing, EnterOnRow1, "Playing", {}, "b.mid", 1, false, kPlayEntryWrites}),
    [](const auto& p) { return std::string(p.param.name); });

// Position in seconds: 10 s played, 7 s paused (not counted), then 5 s more gives 10 + 5 = 15.
TEST_F(TransportTest, PauseKeepsThePointAndThePositionGoesOnFromIt) {
  MakeList({"a.mid"});
  DoubleClickRow(0);
  fake.Advance(10 * kTicksPerSecondAt120);
  Click(window->CmdPause);
  EXPECT_FALSE(fake.Playing());
  // The timer is off while paused and back on after the resume.
  EXPECT_FALSE(window->Timer1->isActive());

  fake.Advance(7 * kTicksPerSecondAt120);  // time passes while paused
  Click(window->CmdPause);
  EXPECT_EQ(State(), "Playing");
  EXPECT_TRUE(window->Timer1->isActive());
  fake.Advance(5 * kTicksPerSecondAt120);
  EXPECT_EQ(MdlDirectX7::GetPosition(), 15);
}

// The point the lyrics follow: where a playing song is, where a paused one
// resumes (time passing while paused moves nothing), none once stopped.
TEST_F(TransportTest, TheSongPointFollowsPlayPauseAndStop) {
  MakeList({"a.mid"});
  EXPECT_EQ(window->SongPoint(), std::nullopt) << "nothing played yet";
  DoubleClickRow(0);
  fake.Advance(10 * kTicksPerSecondAt120 + 768);
  // The song starts at its tick 1: 16129 ticks at 1536 a second.
  ASSERT_TRUE(window->SongPoint().has_value());
  // 16129 / 1536 is about 10.50 s; the same value after the 7 s pause shows that pausing freezes
  // the point.
  EXPECT_DOUBLE_EQ(*window->SongPoint(), 16129.0 / 1536.0);
  Click(window->CmdPause);
  fake.Advance(7 * kTicksPerSecondAt120);
  ASSERT_TRUE(window->SongPoint().has_value());
  EXPECT_DOUBLE_EQ(*window->SongPoint(), 16129.0 / 1536.0);
  Click(window->CmdStop);
  EXPECT_EQ(window->SongPoint(), std::nullopt);
}

// --- Play with nothing selected ----------------------------------------------

TEST_F(TransportTest, PlayOnAnEmptyListAsksForASongAndStops) {
  // Disabled beforehand so that the Stop command's re-enabling can be seen.
  window->CmbPort->setEnabled(false);
  // Baseline count; the Stop command makes one new performance, so a difference of one shows it
  // ran even though the state was already Stopped.
  const int performances = fake.PerformancesMade();
  Click(window->CmdPlay);
  EXPECT_THAT(boxes.Texts(), ElementsAre(kSelectSong));
  EXPECT_EQ(State(), "Stopped");
  EXPECT_TRUE(window->CmbPort->isEnabled());
  EXPECT_EQ(fake.PerformancesMade(), performances + 1);  // the Stop command ran
}

// Unlike the click cases, where a row stays selected, a Delete can leave no selection; Enter then
// asks for a song and also stops a.mid.
TEST_F(TransportTest, PlayWithTheSelectionDeletedStopsWhatPlays) {
  MakeList({"a.mid", "b.mid"});
  DoubleClickRow(0);
  ClickRow(1);
  PressKey(Qt::Key_Delete);  // leaves no row selected
  ASSERT_EQ(SelectedRow(), -1);
  PressKey(Qt::Key_Return);
  EXPECT_THAT(boxes.Texts(), ElementsAre(kSelectSong));
  EXPECT_EQ(State(), "Stopped");
  EXPECT_FALSE(fake.Playing());
}

// --- Entries that fail are skipped -------------------------------------------

struct SkipCase {
  const char* name;
  std::vector<TransportTest::Song> list;
  bool loop;
  std::vector<std::string> failures;  // the files whose messages are shown, in order
  // The selection moves onto each failing entry before its box is shown.
  std::vector<int> rowsAtMessages;    // the row selected while each message shows
  const char* state;
  const char* playing;
  int selectedAfter;
};
void PrintTo(const SkipCase& c, std::ostream* os) { *os << c.name; }

class SkipTest : public TransportTest, public ::testing::WithParamInterface<SkipCase> {};

// Each case clicks row 1 and presses Play; OnShow records the selected row at every box.
TEST_P(SkipTest, PlayGoesOnToTheNextEntryThatPlays) {
  const SkipCase& c = GetParam();
  MakeSongs(c.list);
  SetLoop(c.loop);
  std::vector<int> rows;
  boxes.OnShow = [&](const MsgBoxRequest&) { rows.push_back(SelectedRow()); };

  ClickRow(1);
  Click(window->CmdPlay);

  std::vector<std::string> expected;
  for (const std::string& f : c.failures) expected.push_back(LoadFailure(f));
  EXPECT_EQ(boxes.Texts(), expected);
  EXPECT_EQ(rows, c.rowsAtMessages);
  EXPECT_EQ(State(), c.state);
  EXPECT_EQ(PlayingName(), c.playing);
  EXPECT_EQ(SelectedRow(), c.selectedAfter);
}

// With Loop on and nothing playable, the attempts start at q (row 1), go to r, wrap to p and then
// stop, so the search ends after one full pass with row 0 selected.
INSTANTIATE_TEST_SUITE_P(
    Transport, SkipTest,
    ::testing::Values(SkipCase{"LoopOffStopsAfterTheLast",
                               {{"a.mid", 60, true}, {"x.mid", 0, false}, {"y.mid", 0, false}},
                               false,
                               {"x.mid", "y.mid"},
                               {1, 2},
                               "Stopped",
                               "",
                               2},
                      SkipCase{"LoopOnWrapsToTheFirst",
                               {{"a.mid", 60, true}, {"x.mid", 0, false}, {"y.mid", 0, false}},
                               true,
                               {"x.mid", "y.mid"},
                               {1, 2},
                               "Playing",
                               "a.mid",
                               0},
                      SkipCase{"LoopOnSkipsToAFollowingEntry",
                               {{"a.mid", 60, true}, {"x.mid", 0, false}, {"c.mid", 60, true}},
                               true,
                               {"x.mid"},
                               {1},
                               "Playing",
                               "c.mid",
                               2},
                      // No entry plays: one full pass round the list, then the Stop command.
                      SkipCase{"LoopOnWithNothingPlayableStopsAfterOnePass",
                               {{"p.mid", 0, false}, {"q.mid", 0, false}, {"r.mid", 0, false}},
                               true,
                               {"q.mid", "r.mid", "p.mid"},
                               {1, 2, 0},
                               "Stopped",
                               "",
                               0}),
    [](const auto& p) { return std::string(p.param.name); });

// --- The end of a song -------------------------------------------------------

struct EndCase {
  const char* name;
  int playingRow;
  bool loop;
  // CurrentIndex is 1-based; with three entries, 4 is one past the last.
  std::int16_t currentIndex;
  const char* state;
  const char* playing;
};
void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class EndOfSongTest : public TransportTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(EndOfSongTest, AdvancesWrapsOrStops) {
  const EndCase& c = GetParam();
  MakeList({"a.mid", "b.mid", "c.mid"});
  SetLoop(c.loop);
  DoubleClickRow(c.playingRow);
  EndSong();

  EXPECT_EQ(MdlCodice::CurrentIndex, c.currentIndex);
  EXPECT_EQ(State(), c.state);
  EXPECT_EQ(PlayingName(), c.playing);
  // Every end runs the Stop command, which leaves the port box enabled.
  EXPECT_TRUE(window->CmbPort->isEnabled());
  EXPECT_THAT(boxes.Texts(), IsEmpty());
}

// Ending a.mid (index 1) moves to index 2, b.mid; ending c.mid with Loop off leaves index 4 and
// Stopped; with Loop on it wraps to 1.
INSTANTIATE_TEST_SUITE_P(Transport, EndOfSongTest,
                         ::testing::Values(EndCase{"NextEntry", 0, false, 2, "Playing", "b.mid"},
                                           EndCase{"LastWithLoopOff", 2, false, 4, "Stopped", ""},
                                           EndCase{"LastWithLoopOn", 2, true, 1, "Playing", "a.mid"}),
                         [](const auto& p) { return std::string(p.param.name); });

// A list cannot hold more than 32767 entries; after the last of a full list
// the turn passes the end as in any other list, although the next index does
// not fit CurrentIndex's 16 bits.
TEST_F(TransportTest, TheEndOfAFullListWrapsOrStops) {
  // 32767 is the largest value of CurrentIndex's 16 bits.
  constexpr int kFull = 32767;
  fake.AddSong("/songs/first.mid", 60 * kTicksPerSecondAt120);
  fake.AddSong("/songs/last.mid", 60 * kTicksPerSecondAt120);
  MdlCodice::AddEntry(*window, "/songs/first.mid");
  // The middle entries are never added to the fake; only the first and last are ever played.
  for (int i = 2; i < kFull; ++i) {
    MdlCodice::AddEntry(*window, "/songs/" + std::to_string(i) + ".mid");
  }
  MdlCodice::AddEntry(*window, "/songs/last.mid");
  ASSERT_EQ(MdlCodice::EntryCount, kFull);

  for (const bool loop : {false, true}) {
    SCOPED_TRACE(loop ? "Loop on" : "Loop off");
    SetLoop(loop);
    // RowCenter uses the row's visible rectangle, so the last row must be scrolled into view
    // before the double click.
    window->LstFiles->scrollToBottom();
    DoubleClickRow(kFull - 1);
    ASSERT_EQ(PlayingName(), "last.mid");
    EndSong();
    EXPECT_THAT(boxes.Texts(), IsEmpty());
    EXPECT_EQ(State(), loop ? "Playing" : "Stopped");
    EXPECT_EQ(PlayingName(), loop ? "first.mid" : "");
    // With Loop off the index stays at kFull, while in a short list it goes one past the count (4
    // for three entries).
    EXPECT_EQ(MdlCodice::CurrentIndex, loop ? 1 : kFull);
    // Stops between rounds so the Loop-on round starts from the same place.
    Click(window->CmdStop);
  }
}

// After a.mid ends, x.mid fails to load: its box is shown and playback stops at index 2 instead of
// moving on to c.mid.
TEST_F(TransportTest, ASongsEndDoesNotRetryAnEntryThatFails) {
  MakeSongs({{"a.mid", 60, true}, {"x.mid", 0, false}, {"c.mid", 60, true}});
  DoubleClickRow(0);
  EndSong();
  EXPECT_THAT(boxes.Texts(), ElementsAre(LoadFailure("x.mid")));
  EXPECT_EQ(State(), "Stopped");
  EXPECT_FALSE(fake.Playing());
  EXPECT_EQ(MdlCodice::CurrentIndex, 2);
}

// --- Other notifications -----------------------------------------------------

struct OptionCase {
  std::int32_t option;
  // True for the options the window reports as unknown in an information box.
  bool reported;
};
void PrintTo(const OptionCase& c, std::ostream* os) { *os << "option " << c.option; }

class NotificationTest : public TransportTest, public ::testing::WithParamInterface<OptionCase> {};

TEST_P(NotificationTest, OnlyTheEndActsAndUnknownOptionsAreReported) {
  MakeList({"a.mid", "b.mid"});
  DoubleClickRow(0);
  fake.QueueNotification(GetParam().option);
  EXPECT_EQ(fake.DeliverSignals(), 1);

  if (GetParam().reported) {
    ASSERT_EQ(boxes.Shown().size(), 1U);
    // The text ends with the notification handle read in SetUp, not with the option number.
    EXPECT_EQ(boxes.Shown()[0].Text, "Evento non riconosciuto: " + std::to_string(channel));
    EXPECT_EQ(boxes.Shown()[0].Title, "Informazione");
    EXPECT_EQ(boxes.Shown()[0].Style, kVbInformation);
  } else {
    EXPECT_THAT(boxes.Shown(), IsEmpty());
  }
  EXPECT_EQ(State(), "Playing");
  EXPECT_EQ(PlayingName(), "a.mid");
  EXPECT_EQ(MdlCodice::CurrentIndex, 1);
}

// Started, almost-ended and aborted are read without any effect; looped and the unknown 9 are
// reported.
INSTANTIATE_TEST_SUITE_P(Transport, NotificationTest,
                         ::testing::Values(OptionCase{kSegmentStarted, false},
                                           OptionCase{kSegmentAlmostEnded, false},
                                           OptionCase{kSegmentAborted, false},
                                           OptionCase{kSegmentLooped, true}, OptionCase{9, true}),
                         [](const auto& p) { return "Option" + std::to_string(p.param.option); });

// A song that ends while a command's message box is open waits for the
// command to finish, then advances.
TEST_F(TransportTest, ASongsEndWaitsWhileAMessageBoxIsOpen) {
  MakeList({"a.mid", "b.mid", "c.mid"});
  DoubleClickRow(0);
  // Deleting the selected row leaves none selected, so the next Delete raises the kSelectSong box.
  ClickRow(2);
  PressKey(Qt::Key_Delete);  // leaves no row selected
  std::string playingDuringBox;
  // The song ends and its notification is delivered while the box is still open.
  boxes.OnShow = [&](const MsgBoxRequest&) {
    fake.EndSong();
    fake.DeliverSignals();
    playingDuringBox = PlayingName() + " " + std::to_string(MdlCodice::CurrentIndex);
  };
  PressKey(Qt::Key_Delete);  // no row selected: a message
  boxes.OnShow = nullptr;

  EXPECT_EQ(playingDuringBox, " 1");  // the end was held: nothing advanced yet
  EXPECT_THAT(boxes.Texts(), ElementsAre(kSelectSong));
  // Runs the event loop until the held end is handled (up to 2 s), which moves from index 1 to
  // b.mid.
  ASSERT_TRUE(QTest::qWaitFor([&] { return PlayingName() == "b.mid"; }, 2000));
  EXPECT_EQ(MdlCodice::CurrentIndex, 2);
  EXPECT_EQ(State(), "Playing");
}

// --- The list's Delete key ---------------------------------------------------

TEST_F(TransportTest, DeleteShiftsTheEntriesAndTheAdvancePassesOverTheShiftedOne) {
  // B.mid plays as entry 2; deleting row 0 shifts every entry down by one.
  MakeList({"A.mid", "B.mid", "C.mid", "D.mid"});
  DoubleClickRow(1);
  ASSERT_EQ(MdlCodice::CurrentIndex, 2);
  ClickRow(0);
  PressKey(Qt::Key_Delete);

  EXPECT_THAT(Rows(), ElementsAre("B.mid", "C.mid", "D.mid"));
  ASSERT_EQ(MdlCodice::EntryCount, 3);
  std::vector<std::string> names;
  for (int i = 1; i <= MdlCodice::EntryCount; ++i) names.push_back(MdlCodice::Entry(i).Name);
  EXPECT_THAT(names, ElementsAre("B.mid", "C.mid", "D.mid"));
  EXPECT_EQ(MdlCodice::Entries.size(), 3U);
  EXPECT_EQ(PlayingName(), "B.mid");
  // The index stays 2 though B.mid is now entry 1, so 2 now names C.mid; the end then moves to 3,
  // D.mid, passing over C.mid.
  EXPECT_EQ(MdlCodice::CurrentIndex, 2);
  EXPECT_EQ(State(), "Playing");

  EndSong();
  EXPECT_EQ(MdlCodice::CurrentIndex, 3);
  EXPECT_EQ(PlayingName(), "D.mid");
}

// Removing the last entry leaves the song and its path in TxtFile untouched.
TEST_F(TransportTest, DeleteOfTheOnlyEntryEmptiesTheListAndPlaybackGoesOn) {
  MakeList({"a.mid"});
  DoubleClickRow(0);
  PressKey(Qt::Key_Delete);
  EXPECT_THAT(Rows(), IsEmpty());
  EXPECT_EQ(MdlCodice::EntryCount, 0);
  EXPECT_EQ(PlayingName(), "a.mid");
  EXPECT_EQ(State(), "Playing");
  EXPECT_EQ(window->TxtFile->text().toStdString(), "/songs/a.mid");

  // An emptied list plays again from a new first entry.
  MakeList({"b.mid"});
  // The first entry added after the list was emptied is numbered 1 again.
  ASSERT_EQ(MdlCodice::EntryCount, 1);
  EXPECT_EQ(MdlCodice::Entry(1).Name, "b.mid");
}

TEST_F(TransportTest, OtherKeysDoNothing) {
  MakeList({"a.mid", "b.mid"});
  ClickRow(0);
  // Cleared after the click, so only what the key presses call on the platform is counted; none of
  // these keys may call it, change rows or show a box.
  fake.ClearCalls();
  for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Backspace, Qt::Key_A, Qt::Key_F5}) {
    PressKey(key);
  }
  EXPECT_THAT(Rows(), ElementsAre("a.mid", "b.mid"));
  EXPECT_THAT(fake.Calls(), IsEmpty());
  EXPECT_THAT(boxes.Shown(), IsEmpty());
}

}  // namespace
}  // namespace tw::test
