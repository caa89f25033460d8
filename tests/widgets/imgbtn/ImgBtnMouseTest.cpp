#include "tests/widgets/imgbtn/ImgBtnFixture.h"

namespace tw::test {
namespace {

using Strings = std::vector<std::string>;

class ImgBtnMouseTest : public ImgBtnFixture {};

// Every part the user may click: the picture, the caption and the bare surface.
enum class Part { Picture, Caption, Surface };

struct ToggleCase {
  Part part;
  std::int16_t before;
};

class ImgBtnToggleTest : public ImgBtnFixture, public ::testing::WithParamInterface<ToggleCase> {
 protected:
  QPoint PointOn(Part part) {
    switch (part) {
      case Part::Picture:
        return On(Picture1(), QPoint(3, 4));
      case Part::Caption:
        return On(Caption1(), QPoint(2, 3));
      case Part::Surface:
        return OnSurface();
    }
    return {};
  }
};

TEST_P(ImgBtnToggleTest, AClickFlipsValueBeforeClickIsRaised) {
  const auto [part, before] = GetParam();
  button_->SetStrokeType(1);
  button_->SetValue(before);
  const bool wasOn = before != 0;

  // The fixture's 19 x 18 picture rests at 65, 0 twips over the caption.
  EXPECT_EQ(button_->Image1().Left(), 65.0F);
  EXPECT_EQ(button_->Image1().Top(), 0.0F);
  Press(PointOn(part));
  // Held: the picture of the other state, moved right and down by Gradino.
  EXPECT_TRUE(Shows(wasOn ? up_ : down_));
  EXPECT_EQ(button_->Image1().Left(), 115.0F);
  EXPECT_EQ(button_->Image1().Top(), 50.0F);
  Release(PointOn(part));

  const std::int16_t after = wasOn ? 0 : -1;
  EXPECT_EQ(button_->Value(), after);
  EXPECT_TRUE(Shows(wasOn ? up_ : down_));
  EXPECT_TRUE(AtRest());
  ASSERT_EQ(events_.size(), 3u);
  EXPECT_EQ(events_[0].rfind("MouseDown 1,0,", 0), 0u) << events_[0];
  EXPECT_EQ(events_[1].rfind("MouseUp 1,0,", 0), 0u) << events_[1];
  EXPECT_EQ(events_[2], "Click Value=" + std::to_string(after));
}

std::string ToggleCaseName(const ::testing::TestParamInfo<ToggleCase>& info) {
  static const char* const kParts[] = {"Picture", "Caption", "Surface"};
  return std::string(kParts[static_cast<int>(info.param.part)]) + (info.param.before != 0 ? "On" : "Off");
}

INSTANTIATE_TEST_SUITE_P(Parts, ImgBtnToggleTest,
                         ::testing::Values(ToggleCase{Part::Picture, 0}, ToggleCase{Part::Caption, 0},
                                           ToggleCase{Part::Surface, 0}, ToggleCase{Part::Picture, -1},
                                           ToggleCase{Part::Caption, -1}, ToggleCase{Part::Surface, -1}),
                         ToggleCaseName);

TEST_F(ImgBtnMouseTest, CoordinatesAreTwipsFromThePartThatReportsThem) {
  Press(On(Picture1(), QPoint(3, 4)), Qt::LeftButton, Qt::ShiftModifier | Qt::ControlModifier);
  Release(On(Picture1(), QPoint(5, 6)), Qt::LeftButton, Qt::AltModifier);
  EXPECT_EQ(events_, (Strings{"MouseDown 1,3,45,60", "MouseUp 1,4,75,90", "Click Value=0"}));
}

TEST_F(ImgBtnMouseTest, DraggingOutAndBackRespectsTheStrictEdges) {
  button_->SetStrokeType(1);
  // The button is 735 twips wide: 49 pixels. Pixel 49 in its frame is the
  // edge line itself (735 twips), 50 is beyond it; 0 is the left edge line.
  const int edge = 49;
  Press(On(Picture1(), QPoint(3, 3)));
  ASSERT_TRUE(Shifted());

  MoveTo(InWindow(QPoint(edge, 10)));  // exactly on the edge: still inside
  EXPECT_FALSE(button_->PointerOutside());
  EXPECT_TRUE(Shifted());
  MoveTo(InWindow(QPoint(edge + 1, 10)));  // beyond: released look at once
  EXPECT_TRUE(button_->PointerOutside());
  EXPECT_TRUE(AtRest());
  EXPECT_TRUE(Shows(up_));
  MoveTo(InWindow(QPoint(edge, 10)));  // on the edge again: not back yet
  EXPECT_TRUE(button_->PointerOutside());
  MoveTo(InWindow(QPoint(0, 10)));  // on the opposite edge line: not back either
  EXPECT_TRUE(button_->PointerOutside());
  MoveTo(InWindow(QPoint(10, 0)));
  EXPECT_TRUE(button_->PointerOutside());
  MoveTo(InWindow(QPoint(1, 10)));  // strictly inside: held again
  EXPECT_FALSE(button_->PointerOutside());
  EXPECT_TRUE(Shifted());
  EXPECT_TRUE(Shows(down_));
  MoveTo(InWindow(QPoint(10, -1)));  // above the top edge
  EXPECT_TRUE(button_->PointerOutside());
  MoveTo(InWindow(QPoint(10, edge - 1)));
  EXPECT_FALSE(button_->PointerOutside());

  Release(InWindow(QPoint(10, edge - 1)));
  EXPECT_EQ(button_->Value(), -1);
  ASSERT_EQ(events_.size(), 3u);
  EXPECT_EQ(events_[2], "Click Value=-1");
}

TEST_F(ImgBtnMouseTest, APressOnTheCaptionDraggedOntoThePictureStaysInside) {
  Press(On(Caption1(), QPoint(20, 2)));
  MoveTo(On(Picture1(), QPoint(10, 10)));
  EXPECT_FALSE(button_->PointerOutside());
  Release(On(Picture1(), QPoint(10, 10)));
  ASSERT_EQ(events_.size(), 3u);
  EXPECT_EQ(events_[2], "Click Value=0");
}

TEST_F(ImgBtnMouseTest, AReleaseOutsideRaisesNothingAndKeepsTheValue) {
  for (QWidget* part : {Picture1(), Caption1(), Surface()}) {
    SCOPED_TRACE(part->objectName().toStdString());
    events_.clear();
    button_->SetStrokeType(1);
    button_->SetValue(0);
    Press(On(part, QPoint(2, 2)));
    MoveTo(InWindow(QPoint(60, 60)));
    Release(InWindow(QPoint(60, 60)));
    EXPECT_EQ(events_.size(), 1u);  // the MouseDown alone
    EXPECT_EQ(button_->Value(), 0);
    EXPECT_TRUE(Shows(up_));
    EXPECT_TRUE(AtRest());
  }
}

TEST_F(ImgBtnMouseTest, EveryMouseButtonClicksAndIsHandedOn) {
  const struct {
    Qt::MouseButton button;
    const char* code;
  } cases[] = {{Qt::LeftButton, "1"}, {Qt::RightButton, "2"}, {Qt::MiddleButton, "4"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    events_.clear();
    Press(On(Picture1(), QPoint(1, 1)), c.button);
    EXPECT_TRUE(Shifted());
    Release(On(Picture1(), QPoint(1, 1)), c.button);
    ASSERT_EQ(events_.size(), 3u);
    EXPECT_EQ(events_[0], std::string("MouseDown ") + c.code + ",0,15,15");
    EXPECT_EQ(events_[1], std::string("MouseUp ") + c.code + ",0,15,15");
    EXPECT_EQ(events_[2], "Click Value=0");
  }
}

TEST_F(ImgBtnMouseTest, ADisabledButtonIgnoresEveryPartAndShowsPictureDisabled) {
  button_->SetStrokeType(1);
  changes_.clear();
  button_->SetEnabled(0);
  EXPECT_EQ(changes_, Strings{"Enabled"});
  EXPECT_TRUE(Shows(disabled_));
  for (QWidget* part : {Picture1(), Caption1(), Surface()}) {
    SCOPED_TRACE(part->objectName().toStdString());
    Press(On(part, QPoint(2, 2)));
    EXPECT_TRUE(AtRest());
    MoveTo(InWindow(QPoint(60, 60)));
    MoveTo(On(part, QPoint(2, 2)));
    Release(On(part, QPoint(2, 2)));
  }
  EXPECT_TRUE(events_.empty());
  EXPECT_EQ(button_->Value(), 0);
  EXPECT_TRUE(Shows(disabled_));
}

TEST_F(ImgBtnMouseTest, ADisabledButtonWithoutPictureDisabledShowsNothing) {
  // Where the picture lies the button shows its colour: blue while disabled
  // with its disabled picture, and none of the three pictures once it is
  // disabled without one.
  const QPoint middle = Picture1()->geometry().center();
  const auto shown = [&] { return button_->grab().toImage().pixelColor(middle); };
  EXPECT_EQ(shown(), QColor(Qt::red));
  button_->SetEnabled(0);
  EXPECT_EQ(shown(), QColor(Qt::blue));
  button_->SetEnabled(-1);
  button_->SetPictureDisabled(Picture());
  button_->SetEnabled(0);
  for (const QColor picture : {QColor(Qt::red), QColor(Qt::green), QColor(Qt::blue)}) {
    EXPECT_NE(shown(), picture) << shown().name().toStdString();
  }
}

TEST_F(ImgBtnMouseTest, WritingValueRepaintsAndRaisesNoEventEvenWhileHeld) {
  button_->SetStrokeType(1);
  Press(On(Picture1(), QPoint(2, 2)));
  ASSERT_TRUE(Shifted());
  events_.clear();
  changes_.clear();
  button_->SetValue(-1);
  EXPECT_TRUE(events_.empty());
  EXPECT_EQ(changes_, Strings{"Value"});
  EXPECT_TRUE(AtRest());
  EXPECT_TRUE(Shows(down_));
  button_->SetValue(0);
  EXPECT_TRUE(Shows(up_));
  EXPECT_TRUE(events_.empty());
}

TEST_F(ImgBtnMouseTest, AClickHandlerMayWriteValueAndItShowsAtOnce) {
  // As the player window does: a click on an on transport button keeps it on.
  button_->SetStrokeType(1);
  button_->SetValue(-1);
  QObject::connect(button_, &ImgBtn::Click, [this] { button_->SetValue(-1); });
  Press(On(Picture1(), QPoint(2, 2)));
  Release(On(Picture1(), QPoint(2, 2)));
  EXPECT_EQ(button_->Value(), -1);
  EXPECT_TRUE(Shows(down_));
  EXPECT_TRUE(AtRest());
}

TEST_F(ImgBtnMouseTest, AQuickSecondClickIsAFullClickToo) {
  button_->SetStrokeType(1);
  const QPoint at = On(Picture1(), QPoint(2, 2));
  QTest::mouseDClick(window_->windowHandle(), Qt::LeftButton, {}, at);
  EXPECT_EQ(button_->Value(), 0);  // flipped twice
  // Two whole clicks, in order. The releases' places are left out here: the
  // test tool's double click delivers them at -30, -15 twips, a place that
  // the single-click tests above check for real releases.
  ASSERT_EQ(events_.size(), 6u);
  EXPECT_EQ(events_[0], "MouseDown 1,0,30,30");
  EXPECT_EQ(events_[1].rfind("MouseUp 1,0,", 0), 0u) << events_[1];
  EXPECT_EQ(events_[2], "Click Value=-1");
  EXPECT_EQ(events_[3], "MouseDown 1,0,30,30");
  EXPECT_EQ(events_[4].rfind("MouseUp 1,0,", 0), 0u) << events_[4];
  EXPECT_EQ(events_[5], "Click Value=0");
}

}  // namespace
}  // namespace tw::test
