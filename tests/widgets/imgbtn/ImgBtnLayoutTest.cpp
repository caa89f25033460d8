#include <gtest/gtest.h>

#include "widgets/imgbtn/ImgBtnLayout.h"

namespace tw {
namespace {

// A 735 x 735 button with a one-line caption 240 high and Gradino 50, as the
// player window has them, and a picture of natural size 285 x 270.
LayoutInput PlayerButton() {
  LayoutInput in;
  in.ControlWidth = 735;
  in.ControlHeight = 735;
  in.CaptionHeight = 240;
  in.CaptionEmpty = false;
  in.TextPosition = 0;
  in.Gradino = 50;
  in.Stretch = true;
  in.PictureWidth = 285;
  in.PictureHeight = 270;
  in.ImageWidth = 285;
  in.ImageHeight = 270;
  return in;
}

struct LayoutCase {
  const char* name;
  void (*change)(LayoutInput&);
  LayoutPlaces expected;
};

class LayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(LayoutTest, PlacesCaptionAndPicture) {
  LayoutInput in = PlayerButton();
  GetParam().change(in);
  const LayoutPlaces got = ComputeLayout(in);
  const LayoutPlaces& want = GetParam().expected;
  EXPECT_EQ(got.CaptionTop, want.CaptionTop);
  EXPECT_EQ(got.AreaWidth, want.AreaWidth);
  EXPECT_EQ(got.AreaHeight, want.AreaHeight);
  EXPECT_EQ(got.ImageWidth, want.ImageWidth);
  EXPECT_EQ(got.ImageHeight, want.ImageHeight);
  EXPECT_EQ(got.ImageTop, want.ImageTop);
  EXPECT_EQ(got.ImageLeft, want.ImageLeft);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LayoutTest,
    ::testing::Values(
        // Stretched to the area width, 735 x 696 is too high: fitted to 596 x 565.
        LayoutCase{"CaptionBelow", [](LayoutInput&) {}, {495, 735, 565, 596, 565, 69, 0}},
        // The caption centred over the picture takes no room; 247 is (735 - 240) halved.
        LayoutCase{
            "CaptionCentred", [](LayoutInput& in) { in.TextPosition = 1; }, {247, 735, 685, 723, 685, 6, 0}},
        LayoutCase{
            "NotStretched", [](LayoutInput& in) { in.Stretch = false; }, {495, 735, 565, 285, 270, 225, 147}},
        LayoutCase{"EmptyCaptionTakesNoRoom",
                   [](LayoutInput& in) { in.CaptionEmpty = true; },
                   {495, 735, 685, 723, 685, 6, 0}},
        // An unstretched picture larger than the area keeps its size and sits
        // above and left of the area's corner. (565 - 900) / 2 drops towards zero.
        LayoutCase{"LargePictureGoesNegative",
                   [](LayoutInput& in) {
                     in.Stretch = false;
                     in.PictureWidth = 1000;
                     in.PictureHeight = 900;
                   },
                   {495, 735, 565, 1000, 900, -132, -167}},
        // Half an odd caption height drops the remainder: 241 gives 120, and
        // the area stays 565 while the caption moves up one twip.
        LayoutCase{"OddCaptionHeightHalvedDown",
                   [](LayoutInput& in) { in.CaptionHeight = 241; },
                   {494, 735, 565, 596, 565, 69, 0}},
        // PictureWidth 0: the height step divides by zero and is skipped; the
        // picture keeps its old height 270, takes the area width and is centred.
        LayoutCase{"ZeroPictureWidthSkipsHeight",
                   [](LayoutInput& in) { in.PictureWidth = 0; },
                   {495, 735, 565, 735, 270, 0, 147}},
        // A control lower than Gradino plus half the caption: the area height
        // is negative, so the fitted height and the width derived from it are
        // refused; the picture keeps the area width and its derived height.
        LayoutCase{"NegativeAreaIsRefused",
                   [](LayoutInput& in) {
                     in.ControlHeight = 150;
                     in.CaptionHeight = 240;
                   },
                   {-90, 735, -20, 735, 696, 0, -358}},
        // A product past 32 bits is skipped like a division by zero.
        LayoutCase{"OverflowingProductIsSkipped",
                   [](LayoutInput& in) {
                     in.PictureHeight = 2000000000;
                     in.PictureWidth = 3;
                     in.ImageHeight = 100;
                   },
                   {495, 735, 565, 735, 100, 0, 232}}),
    [](const ::testing::TestParamInfo<LayoutCase>& p) { return std::string(p.param.name); });

TEST(LayoutArithmeticTest, CaptionTopIsRoundedBeforeHalvingWhenCentred) {
  LayoutInput in = PlayerButton();
  in.TextPosition = 2;
  in.CaptionHeight = 240.5f;  // 494.5 rounds to 494 (even), halved 247
  EXPECT_EQ(ComputeLayout(in).CaptionTop, 247);
  in.CaptionHeight = 239.5f;  // 495.5 rounds to 496, halved 248
  EXPECT_EQ(ComputeLayout(in).CaptionTop, 248);
}

}  // namespace
}  // namespace tw
