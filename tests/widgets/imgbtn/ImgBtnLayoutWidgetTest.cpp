#include <QFontMetrics>

#include "tests/widgets/imgbtn/ImgBtnFixture.h"

namespace tw::test {
namespace {

// A font whose one line is `pixels` high here, found by trying sizes: the
// layout's numbers are given for a caption 240 twips (16 pixels) high.
QFont FontWithLineHeight(int pixels) {
  for (int size = 6; size < 40; ++size) {
    QFont font("Arial");
    font.setPixelSize(size);
    if (QFontMetrics(font).height() == pixels) {
      return font;
    }
  }
  return QFont();
}

class ImgBtnLayoutWidgetTest : public ImgBtnFixture {};

TEST_F(ImgBtnLayoutWidgetTest, PlacesCaptionAndPictureInTwips) {
  button_->SetFont(FontWithLineHeight(16));
  ASSERT_EQ(button_->Label1().Height(), 240) << "no font with a 16-pixel line";
  ASSERT_EQ(button_->PictureWidth(), 285);
  ASSERT_EQ(button_->PictureHeight(), 270);

  struct Case {
    const char* name;
    std::int32_t textPosition;
    std::int16_t stretch;
    float captionTop, width, height, left, top;
  };
  const Case cases[] = {
      {"caption below", 0, -1, 495, 596, 565, 69, 0},
      {"caption centred", 1, -1, 247, 723, 685, 6, 0},
      {"not stretched", 0, 0, 495, 285, 270, 225, 147},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    button_->SetTextPosition(c.textPosition);
    button_->SetStretch(c.stretch);
    EXPECT_EQ(button_->Label1().Top(), c.captionTop);
    EXPECT_EQ(button_->Label1().Left(), 0);
    EXPECT_EQ(button_->Label1().Width(), 735);
    EXPECT_EQ(button_->Image1().Width(), c.width);
    EXPECT_EQ(button_->Image1().Height(), c.height);
    EXPECT_EQ(button_->Image1().Left(), c.left);
    EXPECT_EQ(button_->Image1().Top(), c.top);
    EXPECT_EQ(button_->ImageLeft(), static_cast<std::int32_t>(c.left));
    EXPECT_EQ(button_->ImageTop(), static_cast<std::int32_t>(c.top));
    // The pixel places follow from the twips.
    EXPECT_EQ(Picture1()->x(), TwipsToPixels(c.left));
    EXPECT_EQ(Picture1()->y(), TwipsToPixels(c.top));
  }

  // Held, the picture moves by Gradino from its rest place.
  button_->SetTextPosition(0);
  button_->SetStretch(-1);
  Press(On(Picture1(), QPoint(2, 2)));
  EXPECT_EQ(button_->Image1().Left(), 119);
  EXPECT_EQ(button_->Image1().Top(), 50);
}

TEST_F(ImgBtnLayoutWidgetTest, GradinoTakesEffectAtThePressAndTheAreaAtTheNextLayout) {
  const float heightBefore = button_->Image1().Height();
  button_->SetGradino(100);
  EXPECT_EQ(button_->Image1().Height(), heightBefore);
  Press(On(Picture1(), QPoint(2, 2)));
  EXPECT_EQ(button_->Image1().Left(), static_cast<float>(button_->ImageLeft() + 100));
  Release(On(Picture1(), QPoint(2, 2)));
  button_->SetHeight(736);  // a change of size lays out again, pixels or not
  EXPECT_LT(button_->Image1().Height(), heightBefore);
}

TEST_F(ImgBtnLayoutWidgetTest, GeometryStaysInTwipsAsAssignedAndPixelsFollow) {
  button_->Move(187, 120, 740, 735);
  EXPECT_EQ(button_->Left(), 187);
  EXPECT_EQ(button_->Width(), 740);
  // Pixels from the rounded edges: 187 / 15 = 12.47 and 927 / 15 = 61.8.
  EXPECT_EQ(button_->geometry(), QRect(12, 8, 50, 49));
  // The layout ran for the new width even where the pixels barely change.
  EXPECT_EQ(button_->Label1().Width(), 740);

  // Sized or moved by Qt, the twips follow the pixels.
  button_->setGeometry(20, 10, 60, 50);
  EXPECT_EQ(button_->Left(), 300);
  EXPECT_EQ(button_->Top(), 150);
  EXPECT_EQ(button_->Width(), 900);
  EXPECT_EQ(button_->Height(), 750);
  EXPECT_EQ(button_->Label1().Width(), 900);
}

TEST_F(ImgBtnLayoutWidgetTest, AnEmptyPictureUpHasNoSizeAndTheLayoutSkipsItsSteps) {
  button_->SetPictureUp(Picture());
  EXPECT_EQ(button_->PictureWidth(), 0);
  EXPECT_EQ(button_->PictureHeight(), 0);
  // Stretched to the area width; the height step divides by zero and is skipped.
  EXPECT_EQ(button_->Image1().Width(), 735);
  EXPECT_EQ(button_->Image1().Height(), 0);
  EXPECT_EQ(button_->ImageLeft(), 0);
}

TEST_F(ImgBtnLayoutWidgetTest, ANewButtonHasItsDesign) {
  ImgBtn fresh;
  EXPECT_EQ(fresh.Width(), 1515);
  EXPECT_EQ(fresh.Height(), 1350);
  EXPECT_EQ(fresh.Caption(), "Image Button");
  EXPECT_EQ(fresh.Gradino(), 50);
  EXPECT_EQ(fresh.PictureWidth(), 480);
  EXPECT_EQ(fresh.PictureHeight(), 480);
  EXPECT_EQ(fresh.Stretch(), -1);
  EXPECT_EQ(fresh.Enabled(), -1);
  EXPECT_EQ(fresh.Font().family(), "Arial");
  EXPECT_EQ(fresh.Font().pointSizeF(), 9.75);
  EXPECT_EQ(fresh.Font().weight(), QFont::Bold);
  EXPECT_TRUE(fresh.Image1().CurrentPicture().SameAs(BuiltInPicture()));
  EXPECT_EQ(BuiltInPicture().NaturalWidth(), 480);
  EXPECT_TRUE(fresh.PictureDown().IsEmpty());
}

}  // namespace
}  // namespace tw::test
