// The image button as assistive tools and the keyboard reach it.

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QLineEdit>

#include "common/Numeric.h"
#include "tests/widgets/imgbtn/ImgBtnFixture.h"

namespace tw::test {
namespace {

using Strings = std::vector<std::string>;

class ImgBtnAccessibleTest : public ImgBtnFixture {
 protected:
  QAccessibleInterface* Described() { return QAccessible::queryAccessibleInterface(button_); }
  QAccessibleActionInterface* Actions() { return Described()->actionInterface(); }
  Strings ActionNames() {
    Strings names;
    for (const QString& name : Actions()->actionNames()) {
      names.push_back(name.toStdString());
    }
    return names;
  }
  // checked / pressed / disabled, as the tools read them.
  std::string States() {
    const QAccessible::State s = Described()->state();
    return std::string(s.checkable ? "checkable" : "-") + (s.checked ? " checked" : " -") +
           (s.pressed ? " pressed" : " -") + (s.disabled ? " disabled" : " -");
  }
};

TEST_F(ImgBtnAccessibleTest, AButtonNamedByItsCaptionAndDescribedByItsToolTip) {
  button_->SetToolTip("Suona (Spazio)");
  QAccessibleInterface* described = Described();
  ASSERT_NE(described, nullptr);
  EXPECT_EQ(described->role(), QAccessible::Button);
  EXPECT_EQ(described->text(QAccessible::Name), QStringLiteral("Play"));
  EXPECT_EQ(described->text(QAccessible::Description), QStringLiteral("Suona (Spazio)"));
  // The caption is read when asked: a new caption is the new name.
  button_->SetCaption("Suona");
  EXPECT_EQ(described->text(QAccessible::Name), QStringLiteral("Suona"));
  // A name given to the widget wins, as for any widget.
  button_->setAccessibleName(QStringLiteral("Avvia"));
  EXPECT_EQ(described->text(QAccessible::Name), QStringLiteral("Avvia"));
}

// The caption and the four pictures are drawing: no child anywhere, also
// under a point of the picture or the caption.
TEST_F(ImgBtnAccessibleTest, TheDrawnPartsAreNotChildren) {
  QAccessibleInterface* described = Described();
  EXPECT_EQ(described->childCount(), 0);
  EXPECT_EQ(described->child(0), nullptr);
  for (QWidget* part : {Picture1(), Caption1()}) {
    const QPoint global = part->mapToGlobal(part->rect().center());
    EXPECT_EQ(described->childAt(global.x(), global.y()), nullptr) << part->objectName().toStdString();
    EXPECT_EQ(described->indexOfChild(QAccessible::queryAccessibleInterface(part)), -1);
  }
}

struct PressCase {
  const char* name;
  std::int32_t strokeType;
  std::int16_t before;
  const char* action;
  Strings actions;
  const char* statesBefore;
  Strings events;  // as the fixture records them
  std::int16_t after;
  const char* statesAfter;
};
void PrintTo(const PressCase& c, std::ostream* os) { *os << c.name; }

class ImgBtnPressTest : public ImgBtnAccessibleTest, public ::testing::WithParamInterface<PressCase> {};

// The press action is a click without the mouse: a toggle's Value flips
// before Click, a push button's stays; neither reports a pointer.
TEST_P(ImgBtnPressTest, ThePressActionIsAClick) {
  const PressCase& c = GetParam();
  button_->SetStrokeType(c.strokeType);
  button_->SetValue(c.before);
  EXPECT_EQ(ActionNames(), c.actions);
  EXPECT_EQ(States(), c.statesBefore);
  Actions()->doAction(QString::fromLatin1(c.action));
  EXPECT_EQ(events_, c.events);
  EXPECT_EQ(button_->Value(), c.after);
  EXPECT_EQ(States(), c.statesAfter);
  EXPECT_TRUE(Shows(c.after == kTrue && c.strokeType == 1 ? down_ : up_));
  EXPECT_TRUE(AtRest());
}

INSTANTIATE_TEST_SUITE_P(ImgBtnAccessible, ImgBtnPressTest,
                         ::testing::Values(PressCase{"PushButtonPress",
                                                     0,
                                                     kFalse,
                                                     "Press",
                                                     {"Press", "SetFocus"},
                                                     "- - - -",
                                                     {"Click Value=0"},
                                                     kFalse,
                                                     "- - - -"},
                                           PressCase{"ToggleOffPress",
                                                     1,
                                                     kFalse,
                                                     "Press",
                                                     {"Press", "Toggle", "SetFocus"},
                                                     "checkable - - -",
                                                     {"Click Value=-1"},
                                                     kTrue,
                                                     "checkable checked pressed -"},
                                           PressCase{"ToggleOnPress",
                                                     1,
                                                     kTrue,
                                                     "Press",
                                                     {"Press", "Toggle", "SetFocus"},
                                                     "checkable checked pressed -",
                                                     {"Click Value=0"},
                                                     kFalse,
                                                     "checkable - - -"},
                                           PressCase{"ToggleOffToggle",
                                                     1,
                                                     kFalse,
                                                     "Toggle",
                                                     {"Press", "Toggle", "SetFocus"},
                                                     "checkable - - -",
                                                     {"Click Value=-1"},
                                                     kTrue,
                                                     "checkable checked pressed -"},
                                           // A push button has no toggle: the name does nothing.
                                           PressCase{"PushButtonToggle",
                                                     0,
                                                     kFalse,
                                                     "Toggle",
                                                     {"Press", "SetFocus"},
                                                     "- - - -",
                                                     {},
                                                     kFalse,
                                                     "- - - -"}));

// A disabled button (its Enabled property; the widget stays enabled) reads as
// disabled, offers no press, and a press that comes anyway does nothing.
TEST_F(ImgBtnAccessibleTest, ADisabledButtonOffersNoPressAndIgnoresOne) {
  button_->SetStrokeType(1);
  button_->SetEnabled(kFalse);
  ASSERT_TRUE(button_->isEnabled());
  EXPECT_EQ(States(), "checkable - - disabled");
  EXPECT_FALSE(Described()->state().focusable);
  EXPECT_EQ(ActionNames(), Strings{});
  Actions()->doAction(QAccessibleActionInterface::pressAction());
  button_->PerformClick();
  EXPECT_EQ(events_, Strings{});
  EXPECT_EQ(button_->Value(), kFalse);
  EXPECT_TRUE(Shows(disabled_));
  button_->SetEnabled(kTrue);
  EXPECT_EQ(ActionNames(), (Strings{"Press", "Toggle", "SetFocus"}));
}

// Tab reaches the button and Space, Return and Enter press it; a click does
// not take the focus from where it was.
TEST_F(ImgBtnAccessibleTest, TheKeyboardReachesAndPressesTheButton) {
  auto* edit = new QLineEdit(window_.get());
  edit->setGeometry(0, 80, 60, 18);
  edit->show();
  window_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
  edit->setFocus();
  const QPoint center = InWindow(button_->rect().center());
  Press(center);
  Release(center);
  EXPECT_EQ(QApplication::focusWidget(), edit);
  ASSERT_EQ(events_.size(), 3U);  // MouseDown, MouseUp at the part's own places
  EXPECT_EQ(events_[2], "Click Value=0");
  events_.clear();

  button_->SetStrokeType(1);
  QTest::keyClick(edit, Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), button_);
  QTest::keyClick(button_, Qt::Key_Space);
  QTest::keyClick(button_, Qt::Key_Return);
  QTest::keyClick(button_, Qt::Key_Enter);
  QTest::keyClick(button_, Qt::Key_A);
  EXPECT_EQ(events_, (Strings{"Click Value=-1", "Click Value=0", "Click Value=-1"}));

  // A disabled button is passed by.
  button_->SetEnabled(kFalse);
  edit->setFocus();
  QTest::keyClick(edit, Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), edit);
}

}  // namespace
}  // namespace tw::test
