/*
 * Checks which picture the button's Image1 shows for each mix of stroke type, Value, enabled state
 * and filled or empty picture holders, both at rest and while a press is held. Each case is driven
 * through the fixture's press, move and release helpers and judged with Now(), which maps the
 * shown picture back onto one of the fixture's pictures. Further tests check that every property
 * write raises PropertyChanged with its own key, that stroke type 2 keeps Value on a click, and
 * that colours, tool tip and pointer reach the caption, the picture and the button widget.
 */
#include <QApplication>

#include "tests/widgets/imgbtn/ImgBtnFixture.h"
#include "widgets/imgbtn/OleColor.h"

namespace tw::test {
namespace {

using Strings = std::vector<std::string>;

class ImgBtnLooksTest : public ImgBtnFixture {
 protected:
  // What Image1 shows. "Kept" is a picture of neither holder: the one shown
  // before, which a look with an empty holder leaves in place.
  enum Shown { Up, Down, Empty, Kept };

  // Compares against the fixture's up_ and down_ pictures rather than the button's current
  // holders, so PictureDisabled or any replaced picture comes out as Kept; up_ is tried first.
  Shown Now() const {
    if (Shows(up_)) return Up;
    if (Shows(down_)) return Down;
    if (button_->Image1().CurrentPicture().IsEmpty()) return Empty;
    return Kept;
  }
};

TEST_F(ImgBtnLooksTest, ReleasedAndHeldLooksFollowStrokeTypeValueAndHolders) {
  struct Case {
    const char* name;
    std::int32_t strokeType;
    std::int16_t value;
    bool hasUp;
    bool hasDown;
    Shown released;
    Shown held;  // Kept: what the released look showed
  };
  // Value -1 is on and 0 off. For push (0) Value does not change the look: released is Up and held
  // is Down, while toggles (1) and stroke type 2 swap the two when Value is on. Where the holder a
  // look needs is empty, that look leaves the earlier picture in place, except a released push
  // with no PictureUp, which shows nothing.
  const Case cases[] = {
      {"push", 0, 0, true, true, Up, Down},
      {"push with Value on", 0, -1, true, true, Up, Down},
      {"push without PictureDown only shifts", 0, 0, true, false, Up, Kept},
      {"push without PictureUp shows nothing released", 0, 0, false, true, Empty, Down},
      {"toggle off", 1, 0, true, true, Up, Down},
      {"toggle on", 1, -1, true, true, Down, Up},
      {"toggle on without PictureDown", 1, -1, true, false, Kept, Up},
      {"toggle off without PictureUp", 1, 0, false, true, Kept, Down},
      {"toggle off without PictureDown", 1, 0, true, false, Up, Kept},
      {"stroke type 2 looks like a toggle", 2, -1, true, true, Down, Up},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    button_->SetPictureUp(c.hasUp ? up_ : Picture());
    button_->SetPictureDown(c.hasDown ? down_ : Picture());
    button_->SetStrokeType(c.strokeType);

    // Disabled, the button shows PictureDisabled, a picture of neither holder.
    // Writing Value then repaints it as if it were enabled; it stays disabled.
    button_->SetEnabled(0);
    // Disabled, the button shows PictureDisabled, which Now() would read as Kept, so a result of
    // Up, Down or Empty here comes from this write of Value.
    button_->SetValue(c.value);
    EXPECT_EQ(Now(), c.released);
    EXPECT_TRUE(AtRest());
    EXPECT_EQ(button_->Enabled(), 0);

    button_->SetEnabled(-1);
    button_->SetValue(c.value);
    // A Kept held look is compared with what the released look left, since Now() cannot name that
    // picture's holder.
    const Shown before = Now();
    Press(On(Caption1(), QPoint(2, 2)));
    EXPECT_EQ(Now(), c.held == Kept ? before : c.held);
    EXPECT_TRUE(Shifted());
    // The release happens away from the button, so no click flips Value or raises Click before the
    // next case.
    MoveTo(InWindow(QPoint(70, 70)));
    Release(InWindow(QPoint(70, 70)));
    EXPECT_TRUE(AtRest());
  }
}

TEST_F(ImgBtnLooksTest, EnablingShowsTheHolderOfTheStateEvenWhenEmpty) {
  struct Case {
    const char* name;
    std::int32_t strokeType;
    std::int16_t value;
    bool hasDown;
    Shown shown;
  };
  // Enabling repaints from the stored state: only a toggle that is on picks PictureDown, a push or
  // stroke type 2 with Value on shows PictureUp, and an empty PictureDown shows as Empty rather
  // than keeping the disabled picture.
  const Case cases[] = {
      {"toggle on", 1, -1, true, Down},
      {"toggle off", 1, 0, true, Up},
      {"push", 0, -1, true, Up},
      {"stroke type 2", 2, -1, true, Up},
      {"toggle on without PictureDown", 1, -1, false, Empty},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    button_->SetPictureDown(c.hasDown ? down_ : Picture());
    button_->SetStrokeType(c.strokeType);
    button_->SetValue(c.value);
    button_->SetEnabled(0);
    changes_.clear();
    Press(On(Picture1(), QPoint(1, 1)));  // ignored: the picture must not move
    Release(On(Picture1(), QPoint(1, 1)));
    button_->SetEnabled(-1);
    EXPECT_EQ(Now(), c.shown);
    EXPECT_TRUE(AtRest());
    // The ignored press and release write nothing, so the one change recorded is Enabled itself.
    EXPECT_EQ(changes_, Strings{"Enabled"});
  }
}

TEST_F(ImgBtnLooksTest, StrokeTypeTwoNeverFlipsOnAClick) {
  button_->SetStrokeType(2);
  // Both Value states are tried; each time the Click event still reports the unchanged value.
  for (const std::int16_t value : {std::int16_t{0}, std::int16_t{-1}}) {
    button_->SetValue(value);
    events_.clear();
    Press(On(Picture1(), QPoint(1, 1)));
    Release(On(Picture1(), QPoint(1, 1)));
    EXPECT_EQ(button_->Value(), value);
    EXPECT_EQ(events_.back(), "Click Value=" + std::to_string(value));
  }
}

TEST_F(ImgBtnLooksTest, WritingPictureUpShowsItAtOnceAndTheOtherPicturesWait) {
  const Picture fresh = Solid(10, 10, Qt::cyan);
  button_->SetStrokeType(1);
  button_->SetValue(-1);
  ASSERT_TRUE(Shows(down_));
  button_->SetPictureDisabled(fresh);
  button_->SetPictureDown(Solid(8, 8, Qt::magenta));
  // The new PictureDown differs from down_, so still showing down_ shows that neither this write
  // nor the PictureDisabled one repainted.
  EXPECT_TRUE(Shows(down_));

  // Held: the new released picture shows all the same.
  Press(On(Picture1(), QPoint(1, 1)));
  button_->SetPictureUp(fresh);
  EXPECT_TRUE(Shows(fresh));
  // PictureWidth follows the new picture's natural size: 10 pixels at 15 twips each give 150.
  EXPECT_EQ(button_->PictureWidth(), 150);
  EXPECT_EQ(button_->PictureHeight(), 150);
  Release(On(Picture1(), QPoint(1, 1)));

  // Disabled: likewise, until the next repaint of its state.
  button_->SetEnabled(0);
  button_->SetPictureUp(up_);
  EXPECT_TRUE(Shows(up_));
  // A second disable repaints the disabled state and brings back PictureDisabled, which was set to
  // fresh above.
  button_->SetEnabled(0);
  EXPECT_TRUE(Shows(fresh));
}

TEST_F(ImgBtnLooksTest, EveryWriteNamesItsKeyToTheContainer) {
  const struct {
    void (*write)(ImgBtn&);
    const char* key;
  } cases[] = {
      {[](ImgBtn& b) { b.SetStrokeType(1); }, "StrokeType"},
      {[](ImgBtn& b) { b.SetValue(-1); }, "Value"},
      {[](ImgBtn& b) { b.SetGradino(30); }, "Gradino"},
      {[](ImgBtn& b) { b.SetEnabled(-1); }, "Enabled"},
      {[](ImgBtn& b) { b.SetPictureUp(Picture()); }, "PictureUp"},
      {[](ImgBtn& b) { b.SetPictureDown(Picture()); }, "PictureDown"},
      {[](ImgBtn& b) { b.SetPictureDisabled(Picture()); }, "PictureDisabled"},
      {[](ImgBtn& b) { b.SetStretch(0); }, "Stretch"},
      {[](ImgBtn& b) { b.SetCaption("x"); }, "Caption"},
      {[](ImgBtn& b) { b.SetTextColor(255); }, "TextColor"},
      {[](ImgBtn& b) { b.SetFont(QFont("Arial", 12)); }, "Font"},
      {[](ImgBtn& b) { b.SetBackColor(255); }, "BackColor"},
      {[](ImgBtn& b) { b.SetBackStyle(1); }, "BackStyle"},
      {[](ImgBtn& b) { b.SetTextPosition(1); }, "TextPosition"},
      {[](ImgBtn& b) { b.SetMousePointer(2); }, "MousePointer"},
      {[](ImgBtn& b) { b.SetMouseIcon(Solid(4, 4, Qt::black)); }, "MouseIcon"},
      {[](ImgBtn& b) { b.SetToolTip("Suona"); }, "ToolTip"},
  };
  for (const auto& c : cases) {
    changes_.clear();
    // Each setter is called once on the shared button and must record exactly its own key and no
    // other.
    c.write(*button_);
    EXPECT_EQ(changes_, Strings{c.key});
  }
}

TEST_F(ImgBtnLooksTest, ColoursToolTipAndPointerReachTheParts) {
  button_->SetTextColor(16777215);
  EXPECT_EQ(button_->TextColor(), 16777215u);
  EXPECT_EQ(Caption1()->palette().color(QPalette::WindowText), QColor(255, 255, 255));
  // A system colour constant maps onto the application palette's ButtonText rather than onto a
  // fixed RGB value.
  button_->SetTextColor(kColorButtonText);
  EXPECT_EQ(Caption1()->palette().color(QPalette::WindowText),
            QApplication::palette().color(QPalette::ButtonText));

  button_->SetBackColor(0x00336699);  // 0x00BBGGRR
  button_->SetBackStyle(1);
  // Red sits in the low byte, so 0x00336699 becomes QColor(0x99, 0x66, 0x33); BackStyle 1 turns on
  // background filling.
  EXPECT_EQ(button_->palette().color(QPalette::Window), QColor(0x99, 0x66, 0x33));
  EXPECT_TRUE(button_->autoFillBackground());
  button_->SetBackColor(kColorButtonFace);
  EXPECT_EQ(button_->palette().color(QPalette::Window), QApplication::palette().color(QPalette::Button));
  button_->SetBackStyle(0);
  EXPECT_FALSE(button_->autoFillBackground());

  button_->SetToolTip("Suona \xE2\x99\xAA");
  EXPECT_EQ(button_->ToolTip(), "Suona \xE2\x99\xAA");
  EXPECT_EQ(Caption1()->toolTip(), QString::fromUtf8("Suona \xE2\x99\xAA"));
  // The button widget and its caption carry the same tool tip text.
  EXPECT_EQ(button_->toolTip(), Caption1()->toolTip());

  button_->SetMousePointer(2);
  EXPECT_EQ(Picture1()->cursor().shape(), Qt::CrossCursor);
  button_->SetMouseIcon(Solid(16, 16, Qt::black));
  // With a MouseIcon set, pointer value 99 gives a bitmap cursor, checked here on the caption.
  button_->SetMousePointer(99);
  EXPECT_EQ(Caption1()->cursor().shape(), Qt::BitmapCursor);
}

}  // namespace
}  // namespace tw::test
