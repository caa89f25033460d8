// The window as assistive tools and the keyboard reach it: the window's
// children, the knobs as sliders with values, Tab's order and the focus mark.

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleValueInterface>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <cmath>
#include <limits>

#include "app/desktop/FocusMark.h"
#include "app/window/DrawnItems.h"
#include "tests/app/desktop/DesktopFixture.h"

namespace tw::test {
namespace {

using Strings = std::vector<std::string>;

class Accessibility : public ActiveDesktopTest {
 public:
  static QAccessibleInterface* Described(QObject* object) {
    return QAccessible::queryAccessibleInterface(object);
  }
  static QAccessibleValueInterface* ValueOf(QObject* knob) { return Described(knob)->valueInterface(); }
  static double Current(QObject* knob) { return ValueOf(knob)->currentValue().toDouble(); }
  static void Act(QObject* knob, const QString& action) {
    Described(knob)->actionInterface()->doAction(action);
  }
  Strings Children() const {
    QAccessibleInterface* described = Described(window.get());
    Strings names;
    for (int i = 0; i < described->childCount(); ++i) {
      names.push_back(described->child(i)->object()->objectName().toStdString());
    }
    return names;
  }
  FocusMark* Mark() const { return window->findChild<FocusMark*>(); }
  // Tab, as the keyboard types it where the focus is.
  void Tab() { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); }
  std::string Focused() const {
    QWidget* focused = QApplication::focusWidget();
    return focused != nullptr ? focused->objectName().toStdString() : "";
  }
  std::string Marked() const {
    FocusMark* mark = Mark();
    return mark->Marked() != nullptr && mark->isVisible() ? mark->Marked()->objectName().toStdString() : "";
  }
};

const Strings kControls = {"ImgVolume", "ImgSeek", "CmbPort", "Frame1",   "LstFiles", "CmdOpen",
                           "CmdAdd",    "CmdSave", "CmdPlay", "CmdPause", "CmdStop",  "CmdLoop"};

// A frame named by its title whose children are the controls: no line,
// rectangle or picture drawn on the window, and not the focus mark.
TEST_F(Accessibility, TheWindowListsItsControlsAndNotItsDrawings) {
  QAccessibleInterface* described = Described(window.get());
  EXPECT_EQ(described->role(), QAccessible::Window);
  EXPECT_EQ(described->text(QAccessible::Name), QStringLiteral("Tunewheel"));
  EXPECT_EQ(Children(), kControls);
  for (int i = 0; i < described->childCount(); ++i) {
    EXPECT_EQ(described->indexOfChild(described->child(i)), i);
    EXPECT_EQ(described->child(i)->parent(), described);
  }
  for (QWidget* drawing : std::initializer_list<QWidget*>{window->Line1, window->Shape1, window->Image1,
                                                          window->LnVolume, window->Image3}) {
    EXPECT_EQ(described->indexOfChild(Described(drawing)), -1) << drawing->objectName().toStdString();
  }
  EXPECT_EQ(described->child(-1), nullptr);
  EXPECT_EQ(described->child(12), nullptr);

  window->CmdOpen->setFocus(Qt::TabFocusReason);
  Tab();  // the keyboard used: the mark shows around Add
  ASSERT_EQ(Marked(), "CmdAdd");
  EXPECT_EQ(Children(), kControls);
}

TEST_F(Accessibility, TheKnobsAreSlidersWithTheirRanges) {
  QAccessibleInterface* volume = Described(window->ImgVolume);
  EXPECT_EQ(volume->role(), QAccessible::Slider);
  EXPECT_EQ(volume->text(QAccessible::Name), QStringLiteral("Volume"));
  EXPECT_EQ(volume->text(QAccessible::Value), QStringLiteral("55"));  // the design's place, 3180
  EXPECT_EQ(ValueOf(window->ImgVolume)->currentValue().toInt(), 55);
  EXPECT_EQ(ValueOf(window->ImgVolume)->minimumValue().toInt(), 0);
  EXPECT_EQ(ValueOf(window->ImgVolume)->maximumValue().toInt(), 100);
  EXPECT_EQ(ValueOf(window->ImgVolume)->minimumStepSize().toInt(), 5);

  QAccessibleInterface* seek = Described(window->ImgSeek);
  EXPECT_EQ(seek->role(), QAccessible::Slider);
  EXPECT_EQ(seek->text(QAccessible::Name), QStringLiteral("Posizione"));
  // No song yet: nothing to move along.
  EXPECT_EQ(Current(window->ImgSeek), 0.0);
  EXPECT_EQ(ValueOf(window->ImgSeek)->maximumValue().toDouble(), 0.0);

  MakeList({"a.mid"});  // 120 s
  ClickRow(0);
  control->Play();
  ASSERT_EQ(State(), "Playing");
  fake.Advance(75 * kTicksPerSecondAt120);
  EXPECT_DOUBLE_EQ(ValueOf(window->ImgSeek)->maximumValue().toDouble(), 120.0);
  EXPECT_DOUBLE_EQ(ValueOf(window->ImgSeek)->minimumStepSize().toDouble(), 6.0);
  EXPECT_NEAR(Current(window->ImgSeek), 75.0, 0.01);
  EXPECT_EQ(seek->text(QAccessible::Value), QStringLiteral("0:1:15"));
  for (QObject* knob : {static_cast<QObject*>(window->ImgVolume), static_cast<QObject*>(window->ImgSeek)}) {
    EXPECT_EQ(Described(knob)->actionInterface()->actionNames(),
              (QStringList{QAccessibleActionInterface::increaseAction(),
                           QAccessibleActionInterface::decreaseAction(),
                           QAccessibleActionInterface::setFocusAction()}));
  }
}

struct VolumeCase {
  double value;
  double read;          // the value read back
  float left;           // the knob's place, twips
  std::int32_t engine;  // the engine's volume, hundredths of a dB
};

// Setting the volume's value is the drag there: the level, the knob and the
// engine agree; values between levels round, values off the scale stop at
// its ends.
TEST_F(Accessibility, SettingTheVolumesValueSetsTheEnginesLevel) {
  const VolumeCase cases[] = {
      {20, 20, 1914.0F, -1800},   {0, 0, 1200.0F, -2500},    {100, 100, 4770.0F, 1000},
      {1, 1, 1235.7F, -2465},     {99, 99, 4734.3F, 965},    {33.4, 33, 2378.1F, -1345},
      {33.6, 34, 2413.8F, -1310}, {150, 100, 4770.0F, 1000}, {-5, 0, 1200.0F, -2500},
      {55, 55, 3163.5F, -575},
  };
  for (const VolumeCase& c : cases) {
    SCOPED_TRACE(c.value);
    ValueOf(window->ImgVolume)->setCurrentValue(c.value);
    EXPECT_EQ(Current(window->ImgVolume), c.read);
    EXPECT_FLOAT_EQ(window->ImgVolume->Left(), c.left);
    EXPECT_EQ(fake.Volume(), c.engine);
  }
  // What is not a number leaves everything as it was.
  for (const QVariant& nothing : {QVariant(QStringLiteral("forte")), QVariant(std::nan("")), QVariant(),
                                  QVariant(std::numeric_limits<double>::infinity())}) {
    fake.ClearCalls();
    ValueOf(window->ImgVolume)->setCurrentValue(nothing);
    EXPECT_FLOAT_EQ(window->ImgVolume->Left(), 3163.5F);
    EXPECT_TRUE(fake.Calls().empty());
  }
}

// Every whole level set is the level read and the level the engine gets.
TEST_F(Accessibility, EveryLevelComesBackAsSet) {
  for (int level = 0; level <= 100; ++level) {
    ValueOf(window->ImgVolume)->setCurrentValue(level);
    ASSERT_EQ(Current(window->ImgVolume), level);
    ASSERT_EQ(fake.Volume(), level * 35 - 2500) << level;
  }
}

// The increase and decrease actions are the arrow keys' steps.
TEST_F(Accessibility, IncreaseAndDecreaseStepAsTheArrowKeys) {
  Act(window->ImgVolume, QAccessibleActionInterface::increaseAction());
  EXPECT_FLOAT_EQ(window->ImgVolume->Left(), 3358.5F);
  EXPECT_EQ(fake.Volume(), 60 * 35 - 2500);
  Act(window->ImgVolume, QAccessibleActionInterface::decreaseAction());
  Act(window->ImgVolume, QAccessibleActionInterface::decreaseAction());
  EXPECT_FLOAT_EQ(window->ImgVolume->Left(), 3001.5F);
  EXPECT_EQ(fake.Volume(), 50 * 35 - 2500);

  MakeList({"a.mid"});
  Act(window->ImgSeek, QAccessibleActionInterface::increaseAction());
  EXPECT_FLOAT_EQ(window->ImgSeek->Left(), 1200.0F);  // stopped: as the keys, nothing
  ClickRow(0);
  control->Play();
  ASSERT_EQ(State(), "Playing");
  Act(window->ImgSeek, QAccessibleActionInterface::increaseAction());
  EXPECT_EQ(fake.PlayingFrom(), 120 * kTicksPerSecondAt120 * 5 / 100);
}

// The seek knob's value moves a playing song there, to the whole hundredth
// of the song a drag there gives; paused or stopped nothing moves, as with
// the keys.
TEST_F(Accessibility, SettingTheSeekKnobsValueMovesAPlayingSong) {
  MakeList({"a.mid"});  // 120 s
  ClickRow(0);
  ValueOf(window->ImgSeek)->setCurrentValue(60.0);
  EXPECT_EQ(window->ImgSeek->Left(), 1200.0F);
  EXPECT_FALSE(fake.Playing());

  control->Play();
  ASSERT_EQ(State(), "Playing");
  struct SeekCase {
    double seconds;
    std::int32_t from;  // ticks of the 184320-tick song: whole hundredths
    float left;         // twips along the 3810-twip travel from 1200
  };
  const SeekCase cases[] = {{60, 92160, 3105.0F},   {90, 138240, 4057.5F}, {1.3, 1843, 1241.275F},
                            {500, 184320, 5010.0F}, {-8, 0, 1200.0F},      {119.9, 182477, 5006.825F}};
  for (const SeekCase& c : cases) {
    SCOPED_TRACE(c.seconds);
    ValueOf(window->ImgSeek)->setCurrentValue(c.seconds);
    EXPECT_TRUE(fake.Playing());
    EXPECT_EQ(fake.PlayingFrom(), c.from);
    EXPECT_NEAR(window->ImgSeek->Left(), c.left, 0.01);
  }

  Click(window->CmdPause);
  ASSERT_EQ(State(), "Paused");
  const float left = window->ImgSeek->Left();
  fake.ClearCalls();
  ValueOf(window->ImgSeek)->setCurrentValue(30.0);
  EXPECT_EQ(window->ImgSeek->Left(), left);
  EXPECT_TRUE(fake.Calls().empty());
}

// Tab goes round the window as it reads; the knobs and the buttons are
// marked, the others draw their own focus.
TEST_F(Accessibility, TabGoesRoundTheWindowInReadingOrder) {
  window->ImgVolume->setFocus(Qt::OtherFocusReason);
  const std::vector<std::pair<std::string, std::string>> order = {
      {"ImgSeek", "ImgSeek"}, {"CmbPort", ""},
      {"LstFiles", ""},       {"CmdOpen", "CmdOpen"},
      {"CmdAdd", "CmdAdd"},   {"CmdSave", "CmdSave"},
      {"CmdPlay", "CmdPlay"}, {"CmdPause", "CmdPause"},
      {"CmdStop", "CmdStop"}, {"CmdLoop", "CmdLoop"},
      {"TxtFile", ""},        {"TxtDurata", ""},
      {"TxtPos", ""},         {"ImgVolume", "ImgVolume"},
  };
  for (const auto& [focused, marked] : order) {
    Tab();
    EXPECT_EQ(Focused(), focused);
    EXPECT_EQ(Marked(), marked);
  }
}

// Someone who uses the mouse sees no mark: none before a key, none after a
// click, also when the click gives a knob the focus.
TEST_F(Accessibility, TheMarkFollowsTheKeyboardAndGoesWithTheMouse) {
  EXPECT_EQ(Marked(), "");
  Click(window->ImgSeek);
  ASSERT_EQ(Focused(), "ImgSeek");
  EXPECT_EQ(Marked(), "");

  QTest::keyClick(window->ImgSeek, Qt::Key_Shift);  // any key
  EXPECT_EQ(Marked(), "ImgSeek");
  // The mark rings the knob just outside it.
  EXPECT_EQ(Mark()->geometry().adjusted(2, 2, -2, -2), window->ImgSeek->geometry());

  Click(window->CmdLoop);  // a button's click leaves the focus where it was
  EXPECT_EQ(Focused(), "ImgSeek");
  EXPECT_EQ(Marked(), "");
  QTest::keyClick(window->ImgSeek, Qt::Key_Backtab);
  EXPECT_EQ(Focused(), "ImgVolume");
  EXPECT_EQ(Marked(), "ImgVolume");
  Click(window->ImgVolume);
  EXPECT_EQ(Focused(), "ImgVolume");
  EXPECT_EQ(Marked(), "");
}

// The mark goes where its knob goes: a playing song's tick, a key, a value.
TEST_F(Accessibility, TheMarkFollowsAMovingKnob) {
  MakeList({"a.mid"});  // 120 s
  ClickRow(0);
  control->Play();
  ASSERT_EQ(State(), "Playing");
  window->ImgVolume->setFocus(Qt::OtherFocusReason);
  Tab();
  ASSERT_EQ(Marked(), "ImgSeek");
  const auto ringed = [this] {
    return Mark()->geometry().adjusted(2, 2, -2, -2) == window->ImgSeek->geometry();
  };
  EXPECT_TRUE(ringed());
  fake.Advance(60 * kTicksPerSecondAt120);
  ASSERT_TRUE(QTest::qWaitFor([&] { return window->ImgSeek->Left() > 3000.0F; }, 2000));
  EXPECT_TRUE(ringed());
  QTest::keyClick(window->ImgSeek, Qt::Key_End);
  EXPECT_FLOAT_EQ(window->ImgSeek->Left(), 5010.0F);
  EXPECT_TRUE(ringed());
  ValueOf(window->ImgSeek)->setCurrentValue(0.0);
  EXPECT_FLOAT_EQ(window->ImgSeek->Left(), 1200.0F);
  EXPECT_TRUE(ringed());
}

// A button reached with Tab is pressed with Return; Space stays the window's
// play and pause.
TEST_F(Accessibility, ReturnPressesTheFocusedButtonAndSpaceStaysPlayAndPause) {
  MakeList({"a.mid"});
  ClickRow(0);
  window->CmdSave->setFocus(Qt::TabFocusReason);
  Tab();
  ASSERT_EQ(Focused(), "CmdPlay");
  QTest::keyClick(window->CmdPlay, Qt::Key_Return);
  EXPECT_EQ(State(), "Playing");
  Tab();
  Tab();
  Tab();
  ASSERT_EQ(Focused(), "CmdLoop");
  ASSERT_EQ(window->CmdLoop->Value(), kTrue);  // the design's Loop
  QTest::keyClick(window->CmdLoop, Qt::Key_Space);
  EXPECT_EQ(State(), "Paused");
  EXPECT_EQ(window->CmdLoop->Value(), kTrue);
  QTest::keyClick(window->CmdLoop, Qt::Key_Enter);
  EXPECT_EQ(window->CmdLoop->Value(), kFalse);
  EXPECT_TRUE(boxes.Shown().empty());
}

}  // namespace
}  // namespace tw::test
