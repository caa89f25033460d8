#include <gtest/gtest.h>

#include <QListWidget>
#include <QSignalSpy>
#include <QTest>

#include "app/window/DrawnItems.h"
#include "tests/app/desktop/DesktopFixture.h"

namespace tw::test {
namespace {

using Status = PlayerControl::Status;

class Control : public DesktopTest {};

// Next and Previous play the neighbouring entry; at the ends they wrap with
// Loop on and do nothing with Loop off. Paused, the neighbour still plays.
TEST_F(Control, NextAndPreviousWrapOnlyWithLoop) {
  struct Case {
    bool loop;
    int from;           // entry playing, 1-based
    bool next;          // Next, else Previous
    const char* plays;  // what plays afterwards
    bool canGo;
  };
  const Case cases[] = {
      {false, 1, true, "b.mid", true},  {false, 3, true, "c.mid", false},  {true, 3, true, "a.mid", true},
      {false, 2, false, "a.mid", true}, {false, 1, false, "a.mid", false}, {true, 1, false, "c.mid", true},
  };
  MakeList({"a.mid", "b.mid", "c.mid"});
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + (c.next ? " next" : " previous") + (c.loop ? " loop" : ""));
    SetLoop(c.loop);
    window->SelectListRow(c.from - 1);
    control->Stop();
    control->Play();
    ASSERT_EQ(MdlCodice::CurrentIndex, c.from);
    EXPECT_EQ(c.next ? control->CanGoNext() : control->CanGoPrevious(), c.canGo);
    c.next ? control->Next() : control->Previous();
    EXPECT_EQ(PlayingName(), c.plays);
    EXPECT_EQ(State(), "Playing");
  }
  control->Pause();
  ASSERT_EQ(State(), "Paused");
  control->Previous();
  EXPECT_EQ(State(), "Playing");
  EXPECT_EQ(PlayingName(), "b.mid");
  EXPECT_TRUE(boxes.Shown().empty());
}

// Play, Pause, PlayPause and Stop leave the buttons as their clicks do; a
// media key never asks a question with a message box.
TEST_F(Control, TransportFollowsTheButtons) {
  EXPECT_FALSE(control->CanPlay());
  control->Play();
  control->Pause();
  control->PlayPause();
  EXPECT_EQ(State(), "Stopped");
  EXPECT_TRUE(boxes.Shown().empty());

  MakeList({"a.mid", "b.mid"});
  control->Play();  // nothing selected: the first entry
  EXPECT_EQ(control->PlaybackStatus(), Status::Playing);
  EXPECT_EQ(PlayingName(), "a.mid");
  control->Play();  // already playing: the song is not started again
  EXPECT_EQ(fake.PlayingFrom(), 1);
  control->PlayPause();
  EXPECT_EQ(control->PlaybackStatus(), Status::Paused);
  EXPECT_EQ(State(), "Paused");
  control->Pause();
  EXPECT_EQ(State(), "Paused");
  control->PlayPause();
  EXPECT_EQ(State(), "Playing");
  control->Stop();
  EXPECT_EQ(control->PlaybackStatus(), Status::Stopped);
  EXPECT_EQ(State(), "Stopped");
  EXPECT_TRUE(window->CmbPort->isEnabled());
  EXPECT_FALSE(fake.Playing());
  EXPECT_TRUE(boxes.Shown().empty());
}

// The volume is the knob's place: setting it drags the knob there and the
// engine gets the drag's level.
TEST_F(Control, VolumeMovesTheKnob) {
  struct Case {
    double volume;
    float left;
    std::int32_t masterVolume;  // the engine's volume for the knob's level
    double reads;               // the volume read back
  };
  const Case cases[] = {
      {0.5, 2985, -750, 0.5},                                 // level 50
      {1.0, 4770, 1000, 1.0},                                 // level 100
      {0.0, 1200, -2500, 0.0},                                // level 0
      {2.0, 4770, 1000, 1.0},                                 // beyond the ends: held at them
      {-1, 1200, -2500, 0.0},  {0.25, 2092.5F, -1625, 0.25},  // level 25
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.volume);
    control->SetVolume(c.volume);
    EXPECT_FLOAT_EQ(window->ImgVolume->Left(), c.left);
    ASSERT_TRUE(fake.Volume().has_value());
    EXPECT_EQ(*fake.Volume(), c.masterVolume);
    EXPECT_NEAR(control->Volume(), c.reads, 1e-6);
  }
}

// Changes are announced once per turn of the event loop, whatever made them.
TEST_F(Control, EveryChangeIsAnnouncedOnce) {
  QSignalSpy changed(control, &PlayerControl::Changed);
  MakeList({"a.mid"});
  EXPECT_EQ(changed.count(), 0);  // not at once, but on the next turn
  HandlePosted();
  EXPECT_EQ(changed.count(), 1);  // the list

  changed.clear();
  DoubleClickRow(0);  // the window's own way of playing
  HandlePosted();
  EXPECT_EQ(changed.count(), 1);
  const PlayerControl::Track track = control->CurrentTrack();
  EXPECT_TRUE(track.Loaded);
  EXPECT_EQ(track.Index, 1);
  EXPECT_EQ(track.Path, "/songs/a.mid");
  EXPECT_EQ(track.Title, "a.mid");  // no file to read a name from: the file's name
  EXPECT_EQ(track.LengthUs, 120'000'000);

  for (const auto& act :
       {std::function<void()>([&] { Click(window->CmdLoop); }),
        std::function<void()>([&] { control->SetVolume(0.1); }), std::function<void()>([&] { EndSong(); })}) {
    changed.clear();
    act();
    HandlePosted();
    EXPECT_EQ(changed.count(), 1);
  }
}

// A seek goes to the time asked, as the knob's seek does: at once while
// playing, as the point to resume from while paused, moving the knob.
TEST_F(Control, SeeksToATime) {
  MakeList({"a.mid"});
  control->SetPositionUs(30'000'000);  // nothing loaded: nothing happens
  EXPECT_EQ(control->PositionUs(), 0);
  control->Play();
  QSignalSpy seeked(control, &PlayerControl::Seeked);
  control->SetPositionUs(30'000'000);
  EXPECT_EQ(fake.PlayingFrom(), 46080);  // 30 s at 1536 ticks a second
  EXPECT_EQ(control->PositionUs(), 30'000'000);
  ASSERT_EQ(seeked.count(), 1);
  EXPECT_EQ(seeked.at(0).at(0).toLongLong(), 30'000'000);
  EXPECT_FLOAT_EQ(window->ImgSeek->Left(), 2152.5F);  // a quarter of the travel

  fake.Advance(2 * kTicksPerSecondAt120);
  control->Pause();
  EXPECT_EQ(control->PositionUs(), 32'000'000);
  control->SetPositionUs(90'000'000);
  EXPECT_FALSE(fake.Playing());
  EXPECT_EQ(control->PositionUs(), 90'000'000);
  EXPECT_FLOAT_EQ(window->ImgSeek->Left(), 4057.5F);  // three quarters
  control->Play();
  EXPECT_EQ(fake.PlayingFrom(), 138240);
}

}  // namespace
}  // namespace tw::test
