// The play list's selection under clicks, failures from outside the program
// inside a command, and a song's end that arrives for a song no longer
// chosen: driven with real mouse and key events over the fake platform.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QTimer>
#include <functional>
#include <new>
#include <stdexcept>

#include "common/Error.h"
#include "tests/app/window/TransportFixture.h"

namespace tw::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// --- A click never takes the selection away ----------------------------------

// The list holds one selected row once the user picked one: a click with Ctrl
// or Shift on the selected row, or a click below the rows, keeps a row
// selected, so that Enter and Play start it instead of asking for a song and
// stopping what plays.
struct ListClickCase {
  const char* name;
  Qt::KeyboardModifiers modifiers;
  int row;  // -1: below the last row
  int selected;
  const char* playing;
};
void PrintTo(const ListClickCase& c, std::ostream* os) { *os << c.name; }

class ListClickTest : public TransportTest, public ::testing::WithParamInterface<ListClickCase> {};

TEST_P(ListClickTest, ARowStaysSelectedAndEnterPlaysIt) {
  const ListClickCase& c = GetParam();
  MakeList({"a.mid", "b.mid", "c.mid"});
  DoubleClickRow(0);
  ClickRow(1);
  QWidget* viewport = window->LstFiles->viewport();
  const QPoint at = c.row >= 0 ? RowCenter(c.row) : QPoint(RowCenter(2).x(), viewport->height() - 3);
  ASSERT_TRUE(c.row >= 0 || window->LstFiles->indexAt(at).row() == -1);
  QTest::mouseClick(viewport, Qt::LeftButton, c.modifiers, at);
  EXPECT_EQ(SelectedRow(), c.selected);

  PressKey(Qt::Key_Return);
  EXPECT_THAT(boxes.Texts(), IsEmpty());
  EXPECT_EQ(State(), "Playing");
  EXPECT_EQ(PlayingName(), c.playing);
}

INSTANTIATE_TEST_SUITE_P(
    Transport, ListClickTest,
    ::testing::Values(ListClickCase{"CtrlOnTheSelectedRow", Qt::ControlModifier, 1, 1, "b.mid"},
                      ListClickCase{"CtrlOnAnotherRow", Qt::ControlModifier, 2, 2, "c.mid"},
                      ListClickCase{"CtrlShiftOnTheSelectedRow", Qt::ControlModifier | Qt::ShiftModifier, 1,
                                    1, "b.mid"},
                      ListClickCase{"ShiftOnTheSelectedRow", Qt::ShiftModifier, 1, 1, "b.mid"},
                      ListClickCase{"PlainOnTheSelectedRow", Qt::NoModifier, 1, 1, "b.mid"},
                      ListClickCase{"CtrlBelowTheRows", Qt::ControlModifier, -1, 1, "b.mid"},
                      ListClickCase{"PlainBelowTheRows", Qt::NoModifier, -1, 1, "b.mid"}),
    [](const auto& p) { return std::string(p.param.name); });

// Ctrl with the space bar toggles a selection in Qt's lists; here it leaves
// the selected row selected too.
TEST_F(TransportTest, CtrlSpaceKeepsTheSelectedRow) {
  MakeList({"a.mid", "b.mid"});
  ClickRow(1);
  QTest::keyClick(window->LstFiles, Qt::Key_Space, Qt::ControlModifier);
  EXPECT_EQ(SelectedRow(), 1);
}

// --- Failures that are not the program's own ----------------------------------

// Memory that runs out or a library's exception inside a command is shown
// like the program's own errors; it must not leave the event handler, which
// would end the program.
struct ForeignFailureCase {
  const char* name;
  const char* operation;                       // the platform operation that raises
  std::function<void(TransportTest&)> before;  // from a.mid playing
  std::function<void(TransportTest&)> command;
};
void PrintTo(const ForeignFailureCase& c, std::ostream* os) { *os << c.name; }

class ForeignFailureTest : public TransportTest, public ::testing::WithParamInterface<ForeignFailureCase> {};

TEST_P(ForeignFailureTest, IsShownAndTheProgramGoesOn) {
  const ForeignFailureCase& c = GetParam();
  struct Raise {
    const char* what;
    std::function<void()> raise;
    const char* text;
  };
  const Raise raises[] = {
      {"memory runs out", [] { throw std::bad_alloc(); }, "Memoria esaurita."},
      {"a library's failure", [] { throw std::runtime_error("libreria guasta"); }, "libreria guasta"},
  };
  MakeList({"a.mid", "b.mid"});
  for (const Raise& r : raises) {
    SCOPED_TRACE(r.what);
    Click(window->CmdStop);
    DoubleClickRow(0);
    ASSERT_EQ(State(), "Playing");
    c.before(*this);
    boxes.Clear();
    fake.RaiseOnce(c.operation, r.raise);
    EXPECT_NO_THROW(c.command(*this));
    EXPECT_THAT(boxes.Texts(), ElementsAre(r.text));
  }
  // The window still answers its commands.
  Click(window->CmdStop);
  DoubleClickRow(1);
  EXPECT_EQ(PlayingName(), "b.mid");
}

void NothingBefore(TransportTest&) {}
void PauseBefore(TransportTest& t) { TransportTest::Click(t.window->CmdPause); }
void ClickPauseCommand(TransportTest& t) { TransportTest::Click(t.window->CmdPause); }
void ClickPlayCommand(TransportTest& t) { TransportTest::Click(t.window->CmdPlay); }
void DragVolume(TransportTest& t) { t.Drag(t.window->ImgVolume, QPoint(10, 10), 40); }
void DragSeek(TransportTest& t) { t.Drag(t.window->ImgSeek, QPoint(13, 13), 40); }
void TickTimer(TransportTest& t) { t.window->Timer1_Timer(); }

INSTANTIATE_TEST_SUITE_P(
    Transport, ForeignFailureTest,
    ::testing::Values(ForeignFailureCase{"Pause", "GetMusicTime", NothingBefore, ClickPauseCommand},
                      ForeignFailureCase{"Resume", "PlaySegment", PauseBefore, ClickPauseCommand},
                      ForeignFailureCase{"PlayWhilePaused", "PlaySegment", PauseBefore, ClickPlayCommand},
                      ForeignFailureCase{"VolumeDrag", "SetMasterVolume", NothingBefore, DragVolume},
                      ForeignFailureCase{"SeekDrag", "Stop", NothingBefore, DragSeek},
                      ForeignFailureCase{"TimerTick", "GetMusicTime", NothingBefore, TickTimer}),
    [](const auto& p) { return std::string(p.param.name); });

// A song's end belongs to the song that ended. Held while the Play command's
// box says that x cannot be loaded, or arriving just as the user starts
// another entry, it must not act on the song the user chose: c plays on, with
// Loop off (where the old end would stop it) and on (where it would start a).
struct ChosenSongCase {
  const char* name;
  bool loop;
  bool endDuringBox;  // false: the end is queued, then the user double-clicks c
};
void PrintTo(const ChosenSongCase& c, std::ostream* os) { *os << c.name; }

class ChosenSongTest : public TransportTest, public ::testing::WithParamInterface<ChosenSongCase> {};

TEST_P(ChosenSongTest, AnEarlierSongsEndLeavesTheChosenSongPlaying) {
  const ChosenSongCase& c = GetParam();
  MakeSongs({{"a.mid", 60, true}, {"x.mid", 0, false}, {"c.mid", 60, true}});
  SetLoop(c.loop);
  DoubleClickRow(0);
  ASSERT_EQ(PlayingName(), "a.mid");
  if (c.endDuringBox) {
    ClickRow(1);
    boxes.OnShow = [&](const MsgBoxRequest&) {
      boxes.OnShow = nullptr;
      fake.EndSong();
      fake.DeliverSignals();
    };
    Click(window->CmdPlay);
    EXPECT_THAT(boxes.Texts(), ElementsAre(LoadFailure("x.mid")));
  } else {
    ASSERT_TRUE(fake.EndSong());
    DoubleClickRow(2);
  }
  fake.DeliverSignals();
  HandlePosted();  // whatever the window held is handled by now

  EXPECT_EQ(PlayingName(), "c.mid");
  EXPECT_EQ(State(), "Playing");
  EXPECT_EQ(MdlCodice::CurrentIndex, 3);
}

INSTANTIATE_TEST_SUITE_P(Transport, ChosenSongTest,
                         ::testing::Values(ChosenSongCase{"HeldByTheBoxLoopOff", false, true},
                                           ChosenSongCase{"HeldByTheBoxLoopOn", true, true},
                                           ChosenSongCase{"ArrivingAtTheDoubleClickLoopOff", false, false},
                                           ChosenSongCase{"ArrivingAtTheDoubleClickLoopOn", true, false}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace tw::test
