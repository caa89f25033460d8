// The position display and the two knobs, with real mouse events sent
// through the window, as the window system would: a press on a knob, then
// moves anywhere, also far outside the window.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QSignalSpy>
#include <QTimer>
#include <QWindow>
#include <functional>
#include <vector>

#include "tests/app/window/TransportFixture.h"

namespace tw::test {
namespace {

using ::testing::IsEmpty;

class SlidersTest : public TransportTest {
 public:
  void PlayFirstSong() {
    MakeList({"a.mid"});  // 120 s: 184320 ticks
    DoubleClickRow(0);
    ASSERT_EQ(State(), "Playing");
  }
  // Lets the event loop deliver timers until a timer of the window's tick
  // period (50 ms) has fired `periods` times: had the window's own tick been
  // running, it would have fired in that time too, whatever the machine's load.
  static void RunTimerPeriods(int periods) {
    QTimer probe;
    probe.setInterval(50);
    int fired = 0;
    QObject::connect(&probe, &QTimer::timeout, [&fired] { ++fired; });
    probe.start();
    ASSERT_TRUE(QTest::qWaitFor([&fired, periods] { return fired >= periods; }, 10000));
  }
};

constexpr std::int32_t kSongTicks = 120 * kTicksPerSecondAt120;

// --- The position display ----------------------------------------------------

struct PositionCase {
  std::int32_t duration;  // seconds
  std::int32_t position;  // seconds played
  const char* text;
  float knobLeft;
};
void PrintTo(const PositionCase& c, std::ostream* os) { *os << c.position << " s of " << c.duration << " s"; }

class PositionTest : public SlidersTest, public ::testing::WithParamInterface<PositionCase> {};

TEST_P(PositionTest, TheTickShowsThePositionAndPlacesTheSeekKnob) {
  const PositionCase& c = GetParam();
  MakeSongs({{"a.mid", c.duration, true}});
  DoubleClickRow(0);
  ASSERT_TRUE(window->Timer1->isActive());
  window->ImgSeek->SetLeft(2000);  // somewhere the tick must move it from
  fake.Advance(c.position * kTicksPerSecondAt120);

  ASSERT_TRUE(QTest::qWaitFor([&] { return window->TxtPos->text() == QLatin1String(c.text); }, 2000))
      << window->TxtPos->text().toStdString();
  EXPECT_FLOAT_EQ(window->ImgSeek->Left(), c.knobLeft);
}

INSTANTIATE_TEST_SUITE_P(
    Sliders, PositionTest,
    ::testing::Values(PositionCase{60, 30, "0:0:30", 3105}, PositionCase{60, 70, "0:1:10", 5010},
                      PositionCase{60, 60, "0:1:0", 5010}, PositionCase{60, 0, "0:0:0", 1200},
                      PositionCase{0, 0, "0:0:0", 1200},  // no proportion: the left end
                      PositionCase{118, 59, "0:0:59", 3105}, PositionCase{7200, 3600, "1:0:0", 3105},
                      PositionCase{7450, 3725, "1:2:5", 3105}, PositionCase{40000, 36000, "10:0:0", 4629}));

TEST_F(SlidersTest, TheDisplayStopsWithThePauseAndKeepsWhatItShowed) {
  PlayFirstSong();
  fake.Advance(30 * kTicksPerSecondAt120);
  ASSERT_TRUE(QTest::qWaitFor([&] { return window->TxtPos->text() == QLatin1String("0:0:30"); }, 2000));
  Click(window->CmdPause);
  EXPECT_FALSE(window->Timer1->isActive());
  fake.Advance(30 * kTicksPerSecondAt120);
  RunTimerPeriods(3);
  EXPECT_FALSE(window->Timer1->isActive());
  EXPECT_EQ(window->TxtPos->text(), QLatin1String("0:0:30"));
  EXPECT_FLOAT_EQ(window->ImgSeek->Left(), 2152.5F);  // a quarter of the travel
}

TEST_F(SlidersTest, ATickWithinTheSameSecondKeepsASelectionOfThePosition) {
  PlayFirstSong();
  fake.Advance(30 * kTicksPerSecondAt120);
  ASSERT_TRUE(QTest::qWaitFor([&] { return window->TxtPos->text() == QLatin1String("0:0:30"); }, 2000));
  window->TxtPos->setFocus();
  QTest::keyClick(window->TxtPos, Qt::Key_A, Qt::ControlModifier);
  ASSERT_EQ(window->TxtPos->selectedText(), QLatin1String("0:0:30"));
  fake.Advance(kTicksPerSecondAt120 / 4);  // still second 30
  // Two ticks of the window's own run within the second.
  QSignalSpy ticks(window->Timer1, &QTimer::timeout);
  ASSERT_TRUE(QTest::qWaitFor([&ticks] { return ticks.count() >= 2; }, 10000));
  ASSERT_TRUE(window->Timer1->isActive());
  EXPECT_EQ(window->TxtPos->selectedText(), QLatin1String("0:0:30"));
  fake.Advance(kTicksPerSecondAt120);
  EXPECT_TRUE(QTest::qWaitFor([&] { return window->TxtPos->text() == QLatin1String("0:0:31"); }, 2000));
}

// --- Dragging the volume knob --------------------------------------------------

struct VolumeCase {
  const char* name;
  int dx;  // pixels
  std::vector<Qt::MouseButton> buttons;
  float left;
  std::optional<std::int32_t> masterVolume;  // nullopt: no SetVolume
};
void PrintTo(const VolumeCase& c, std::ostream* os) { *os << c.name; }

class VolumeDragTest : public SlidersTest, public ::testing::WithParamInterface<VolumeCase> {};

TEST_P(VolumeDragTest, TheKnobStaysOnItsTrackAndSetsTheLevel) {
  const VolumeCase& c = GetParam();
  ASSERT_FLOAT_EQ(window->ImgVolume->Left(), 3180);
  Drag(window->ImgVolume, QPoint(21, 10), c.dx, c.buttons);
  EXPECT_FLOAT_EQ(window->ImgVolume->Left(), c.left);
  EXPECT_EQ(fake.Volume(), c.masterVolume);
  if (!c.masterVolume) {
    EXPECT_THAT(fake.Calls(), IsEmpty());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Sliders, VolumeDragTest,
    ::testing::Values(VolumeCase{"FarLeft", -20000, {Qt::LeftButton}, 1200, -2500},      // level 0
                      VolumeCase{"FarRight", 20000, {Qt::LeftButton}, 4770, 1000},       // level 100
                      VolumeCase{"OnePixelTruncates", 1, {Qt::LeftButton}, 3195, -575},  // 199500 \ 3570 = 55
                      VolumeCase{"ByTwoPixels", 2, {Qt::LeftButton}, 3210, -540},  // 2010 * 100 \ 3570 = 56
                      VolumeCase{"RightButton", -20000, {Qt::RightButton}, 3180, std::nullopt},
                      VolumeCase{
                          "LeftAndRight", -20000, {Qt::LeftButton, Qt::RightButton}, 3180, std::nullopt}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(SlidersTest, APressAloneOnlyTakesTheGrabPoint) {
  QWindow* handle = window->windowHandle();
  const struct {
    PictureItem* knob;
    std::int32_t* grab;
    QPoint at;
    std::int32_t grabTwips;
  } knobs[] = {{window->ImgVolume, &window->VolumeGrabX, QPoint(7, 3), 105},
               {window->ImgSeek, &window->SeekGrabX, QPoint(11, 3), 165}};
  for (const auto& k : knobs) {
    const float left = k.knob->Left();
    QTest::mousePress(handle, Qt::RightButton, {}, InWindow(k.knob, k.at));
    QTest::mouseRelease(handle, Qt::RightButton, {}, InWindow(k.knob, k.at));
    EXPECT_EQ(*k.grab, k.grabTwips);  // any button grabs
    EXPECT_FLOAT_EQ(k.knob->Left(), left);
  }
  EXPECT_THAT(fake.Calls(), IsEmpty());
}

// --- Dragging the seek knob ----------------------------------------------------

// The seek knob is 26 pixels (390 twips) wide; grabbed at 13 pixels and moved
// 127 pixels (1905 twips) it stands at 3105, the middle of its travel.
constexpr int kToMiddle = 127;

TEST_F(SlidersTest, SeekWhilePlayingRestartsAtThePoint) {
  PlayFirstSong();
  fake.ClearCalls();
  Drag(window->ImgSeek, QPoint(13, 13), kToMiddle);
  EXPECT_FLOAT_EQ(window->ImgSeek->Left(), 3105);
  EXPECT_TRUE(fake.Playing());
  EXPECT_EQ(fake.PlayingFrom(), kSongTicks / 2);
  EXPECT_EQ(State(), "Playing");

  // Every move restarts the song, also one that leaves the point where it was.
  const auto restarts = [&] {
    int n = 0;
    for (const std::string& call : fake.Calls()) n += call.find(".PlaySegment(") != std::string::npos;
    return n;
  };
  fake.ClearCalls();
  QWindow* handle = window->windowHandle();
  const QPoint at = InWindow(window->ImgSeek, QPoint(13, 13));
  QTest::mousePress(handle, Qt::LeftButton, {}, at);
  QTest::mouseMove(handle, at + QPoint(1, 0));
  QTest::mouseMove(handle, at + QPoint(1, 1));
  QTest::mouseRelease(handle, Qt::LeftButton, {}, at + QPoint(1, 1));
  EXPECT_EQ(restarts(), 2);
  EXPECT_EQ(fake.PlayingFrom(), kSongTicks / 2);  // 3120: 191999 \ 3810 is still 50
}

struct SeekCase {
  const char* name;
  std::function<void(SlidersTest&)> into;  // from a song playing to the state of the drag
  std::function<void(SlidersTest&)> then;  // what starts the song again
};
void PrintTo(const SeekCase& c, std::ostream* os) { *os << c.name; }

class SeekNotPlayingTest : public SlidersTest, public ::testing::WithParamInterface<SeekCase> {};

TEST_P(SeekNotPlayingTest, OnlySetsThePointForTheNextStart) {
  PlayFirstSong();
  GetParam().into(*this);
  Drag(window->ImgSeek, QPoint(13, 13), kToMiddle);
  EXPECT_FLOAT_EQ(window->ImgSeek->Left(), 3105);
  EXPECT_FALSE(fake.Playing());
  EXPECT_EQ(MdlDirectX7::StartOffset(), kSongTicks / 2);

  GetParam().then(*this);
  EXPECT_EQ(State(), "Playing");
  EXPECT_EQ(fake.PlayingFrom(), kSongTicks / 2);
}

void ClickPause(SlidersTest& t) { SlidersTest::Click(t.window->CmdPause); }
void ClickStop(SlidersTest& t) { SlidersTest::Click(t.window->CmdStop); }
void DoubleClickFirstRow(SlidersTest& t) { t.DoubleClickRow(0); }

INSTANTIATE_TEST_SUITE_P(Sliders, SeekNotPlayingTest,
                         ::testing::Values(SeekCase{"Paused", ClickPause, ClickPause},
                                           SeekCase{"Stopped", ClickStop, DoubleClickFirstRow}),
                         [](const auto& p) { return std::string(p.param.name); });

// A seek point belongs to the song it was taken from: made while stopped it
// starts the next play of the same file there; any other song, and any song
// started while one plays or is paused, starts from its beginning. A 10-minute
// song, then a 10-second one: half the first (460800 ticks) lies far past the
// second's end, which would end it at once and play the entry after it.
struct CarryCase {
  const char* name;
  std::function<void(SlidersTest&)> before;  // from a.mid playing, before the drag to its middle
  std::function<void(SlidersTest&)> then;    // what starts a song afterwards
  const char* playing;
  std::int32_t from;
};
void PrintTo(const CarryCase& c, std::ostream* os) { *os << c.name; }

class SeekCarryTest : public SlidersTest, public ::testing::WithParamInterface<CarryCase> {};

constexpr std::int32_t kLongSongTicks = 600 * kTicksPerSecondAt120;

TEST_P(SeekCarryTest, OnlyTheSameSongStartedFromStoppedKeepsThePoint) {
  const CarryCase& c = GetParam();
  MakeSongs({{"a.mid", 600, true}, {"b.mid", 10, true}, {"c.mid", 60, true}, {"a.mid", 600, true}});
  DoubleClickRow(0);
  ASSERT_EQ(PlayingName(), "a.mid");
  fake.Advance(10 * kTicksPerSecondAt120);
  c.before(*this);
  Drag(window->ImgSeek, QPoint(13, 13), kToMiddle);

  c.then(*this);
  EXPECT_THAT(boxes.Texts(), IsEmpty());
  EXPECT_EQ(State(), "Playing");
  EXPECT_EQ(PlayingName(), c.playing);
  EXPECT_EQ(fake.PlayingFrom(), c.from);
}

void Nothing(SlidersTest&) {}
void Pause(SlidersTest& t) { SlidersTest::Click(t.window->CmdPause); }
void Stop(SlidersTest& t) { SlidersTest::Click(t.window->CmdStop); }
void DoubleClickB(SlidersTest& t) { t.DoubleClickRow(1); }
void DoubleClickA(SlidersTest& t) { t.DoubleClickRow(0); }
void DoubleClickSecondA(SlidersTest& t) { t.DoubleClickRow(3); }
void OpenB(SlidersTest& t) { t.window->OpenFiles(kTrue, "/songs/b.mid"); }
void OpenA(SlidersTest& t) { t.window->OpenFiles(kTrue, "/songs/a.mid"); }

INSTANTIATE_TEST_SUITE_P(
    Sliders, SeekCarryTest,
    ::testing::Values(CarryCase{"PlayingThenAnotherSong", Nothing, DoubleClickB, "b.mid", 1},
                      CarryCase{"PlayingThenTheSameSongAgain", Nothing, DoubleClickA, "a.mid", 1},
                      CarryCase{"StoppedThenAnotherSong", Stop, DoubleClickB, "b.mid", 1},
                      CarryCase{"StoppedThenTheSameSong", Stop, DoubleClickA, "a.mid", kLongSongTicks / 2},
                      CarryCase{"StoppedThenTheSameFileInAnotherEntry", Stop, DoubleClickSecondA, "a.mid",
                                kLongSongTicks / 2},
                      CarryCase{"PausedThenOpenAnotherFile", Pause, OpenB, "b.mid", 1},
                      CarryCase{"PausedThenOpenTheSameFile", Pause, OpenA, "a.mid", 1}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(SlidersTest, OpenWhilePausedStartsTheNewFileFromItsBeginning) {
  MakeSongs({{"a.mid", 600, true}, {"b.mid", 10, true}});
  DoubleClickRow(0);
  fake.Advance(100 * kTicksPerSecondAt120);
  Click(window->CmdPause);
  ASSERT_EQ(State(), "Paused");
  window->OpenFiles(kTrue, "/songs/b.mid");
  EXPECT_EQ(PlayingName(), "b.mid");
  EXPECT_EQ(fake.PlayingFrom(), 1);
  EXPECT_EQ(State(), "Playing");
}

struct SeekEndCase {
  int dx;
  float left;
  std::int32_t from;
};
void PrintTo(const SeekEndCase& c, std::ostream* os) { *os << c.dx << " pixels"; }

class SeekEndsTest : public SlidersTest, public ::testing::WithParamInterface<SeekEndCase> {};

TEST_P(SeekEndsTest, FarPastEitherEndSeeksToTheEnd) {
  PlayFirstSong();
  Drag(window->ImgSeek, QPoint(13, 13), GetParam().dx);
  EXPECT_FLOAT_EQ(window->ImgSeek->Left(), GetParam().left);
  EXPECT_EQ(fake.PlayingFrom(), GetParam().from);
}

INSTANTIATE_TEST_SUITE_P(Sliders, SeekEndsTest,
                         ::testing::Values(SeekEndCase{-20000, 1200, 0},
                                           SeekEndCase{20000, 5010, kSongTicks}));

TEST_F(SlidersTest, SeekBeforeAnySongMovesOnlyTheKnob) {
  Drag(window->ImgSeek, QPoint(13, 13), kToMiddle);
  EXPECT_FLOAT_EQ(window->ImgSeek->Left(), 3105);
  EXPECT_THAT(fake.Calls(), IsEmpty());
  EXPECT_THAT(boxes.Shown(), IsEmpty());
  EXPECT_EQ(MdlDirectX7::StartOffset(), 0);
}

TEST_F(SlidersTest, RightButtonSeekMovesNothing) {
  PlayFirstSong();
  fake.ClearCalls();
  for (const auto& buttons : {std::vector{Qt::RightButton}, std::vector{Qt::LeftButton, Qt::RightButton},
                              std::vector{Qt::MiddleButton}}) {
    Drag(window->ImgSeek, QPoint(13, 13), kToMiddle, buttons);
    EXPECT_FLOAT_EQ(window->ImgSeek->Left(), 1200);
  }
  EXPECT_THAT(fake.Calls(), IsEmpty());
}

}  // namespace
}  // namespace tw::test
