#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QWheelEvent>

#include "app/window/DrawnItems.h"
#include "tests/app/desktop/DesktopFixture.h"

namespace tw::test {
namespace {

class Keys : public ActiveDesktopTest {
 public:
  // A key typed where the focus is, as the keyboard types it.
  void Type(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* target = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : window.get();
    QTest::keyClick(target, static_cast<Qt::Key>(key), modifiers);
  }
  void Wheel(QWidget* widget, int notches) {
    const QPointF at = QPointF(widget->rect().center());
    QWheelEvent wheel(at, widget->mapToGlobal(at), QPoint(), QPoint(0, notches * 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &wheel);
  }
  std::optional<std::int32_t> Volume() const { return fake.Volume(); }
};

// Space plays the selected entry, pauses it, and plays on from the pause,
// through the same commands as the buttons.
TEST_F(Keys, SpacePlaysAndPauses) {
  MakeList({"a.mid", "b.mid"});
  window->LstFiles->setFocus();
  ClickRow(1);
  Type(Qt::Key_Space);
  EXPECT_EQ(State(), "Playing");
  EXPECT_EQ(PlayingName(), "b.mid");
  fake.Advance(kTicksPerSecondAt120 * 3);
  Type(Qt::Key_Space);
  EXPECT_EQ(State(), "Paused");
  EXPECT_FALSE(fake.Playing());
  Type(Qt::Key_Space);
  EXPECT_EQ(State(), "Playing");
  EXPECT_EQ(PlayingName(), "b.mid");
  EXPECT_EQ(fake.PlayingFrom(), 4609);  // on from the pause, three seconds in (1 + 3 x 1536 ticks)
  EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(Keys, CtrlOOpensCtrlSSavesCtrlQCloses) {
  Type(Qt::Key_O, Qt::ControlModifier);
  ASSERT_EQ(dialogs.Shown().size(), 1U);
  EXPECT_EQ(dialogs.Shown()[0].DialogTitle, "Apri File");
  EXPECT_FALSE(window->CmbPort->isEnabled());  // as after the Open button

  Type(Qt::Key_S, Qt::ControlModifier);
  ASSERT_EQ(dialogs.Shown().size(), 2U);
  EXPECT_EQ(dialogs.Shown()[1].Kind, FileDialogKind::Save);
  boxes.Clear();

  ASSERT_TRUE(window->isVisible());
  Type(Qt::Key_Q, Qt::ControlModifier);
  EXPECT_FALSE(window->isVisible());
}

// The arrow keys and the wheel move the focused volume knob by a twentieth
// of its travel and set the level as a drag there does.
TEST_F(Keys, ArrowsAndWheelMoveTheVolumeKnob) {
  PictureItem* knob = window->ImgVolume;
  knob->setFocus();
  ASSERT_TRUE(knob->hasFocus());
  const float start = knob->Left();  // 3180: level 55
  struct Step {
    int key;
    float left;
    std::int32_t masterVolume;  // the engine's volume for the drag's level, truncated
  };
  const Step steps[] = {
      {Qt::Key_Right, 3358.5F, -400},    // level 60
      {Qt::Key_Up, 3537.0F, -225},       // 65
      {Qt::Key_Left, 3358.5F, -400},     // 60
      {Qt::Key_Down, 3180.0F, -575},     // 55
      {Qt::Key_End, 4770.0F, 1000},      // 100
      {Qt::Key_Right, 4770.0F, 1000},    // 100: the right end holds
      {Qt::Key_Home, 1200.0F, -2500},    // 0
      {Qt::Key_Left, 1200.0F, -2500},    // 0: the left end holds
      {Qt::Key_PageUp, 1914.0F, -1800},  // 20
  };
  EXPECT_EQ(start, 3180.0F);
  for (const Step& step : steps) {
    SCOPED_TRACE(step.left);
    Type(step.key);
    EXPECT_FLOAT_EQ(knob->Left(), step.left);
    ASSERT_TRUE(Volume().has_value());
    EXPECT_EQ(*Volume(), step.masterVolume);
  }
  Wheel(knob, 2);
  EXPECT_FLOAT_EQ(knob->Left(), 2271.0F);
  EXPECT_EQ(*Volume(), -1450);  // level 30
  Wheel(knob, -1);
  EXPECT_FLOAT_EQ(knob->Left(), 2092.5F);
  EXPECT_EQ(*Volume(), -1625);  // level 25
}

// The seek knob moves a playing song; stopped, it stays where it is.
TEST_F(Keys, TheSeekKnobMovesOnlyWhileASongPlays) {
  PictureItem* knob = window->ImgSeek;
  MakeList({"a.mid"});
  knob->setFocus();
  Type(Qt::Key_Right);
  EXPECT_EQ(knob->Left(), 1200.0F);
  EXPECT_FALSE(fake.Playing());

  ClickRow(0);
  control->Play();
  ASSERT_EQ(State(), "Playing");
  knob->setFocus();
  Type(Qt::Key_End);
  EXPECT_FLOAT_EQ(knob->Left(), 5010.0F);
  Type(Qt::Key_PageDown);
  EXPECT_FLOAT_EQ(knob->Left(), 4248.0F);
  // 80 % of a two-minute song (184320 ticks), restarted there at once.
  EXPECT_TRUE(fake.Playing());
  EXPECT_EQ(fake.PlayingFrom(), 147456);
  Wheel(knob, -1);
  EXPECT_EQ(fake.PlayingFrom(), 138240);  // 75 %
}

// Every button, knob and box is named for assistive tools and has a tooltip;
// the list's rows and the file box show full paths.
TEST_F(Keys, ControlsAreNamedAndShowTheirFullPaths) {
  const std::vector<std::pair<QWidget*, const char*>> named = {
      {window->CmdOpen, "Open"},     {window->CmdAdd, "Add"},         {window->CmdSave, "Save"},
      {window->CmdPlay, "Play"},     {window->CmdPause, "Pause"},     {window->CmdStop, "Stop"},
      {window->CmdLoop, "Loop"},     {window->ImgVolume, "Volume"},   {window->ImgSeek, "Posizione"},
      {window->LstFiles, "Lista"},   {window->CmbPort, "Porta MIDI"}, {window->TxtFile, "File"},
      {window->TxtDurata, "Durata"}, {window->TxtPos, "Posizione"},
  };
  for (const auto& [widget, name] : named) {
    SCOPED_TRACE(name);
    EXPECT_EQ(widget->accessibleName().toStdString(), name);
    if (widget != window->TxtFile) {
      EXPECT_FALSE(widget->toolTip().isEmpty());
    }
  }
  const std::string a = RealSong("a.mid");
  const std::string list = RealFile("one.m3u", "a.mid\r\n");
  window->AddNames({list});
  ASSERT_EQ(window->LstFiles->count(), 1);
  EXPECT_EQ(window->LstFiles->item(0)->toolTip().toStdString(), a);  // the relative line, made full
  EXPECT_EQ(window->TxtFile->toolTip().toStdString(), a);
}

}  // namespace
}  // namespace tw::test
