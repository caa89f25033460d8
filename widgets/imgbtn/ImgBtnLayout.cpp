/*
 * Places an image button's caption and picture within the control. It works from a LayoutInput
 * snapshot of the control and its picture. The caption's top comes from TextPosition. The picture
 * area is the control less Gradino, and less half the caption when the caption sits at the bottom.
 * The picture is then sized through SizeStep calls and centred in that area. For example, a 1500 x
 * 1200 control with a 300-high bottom caption and Gradino 50 gives CaptionTop 900 and an area of
 * 1500 x 1000.
 */
#include "widgets/imgbtn/ImgBtnLayout.h"

#include <functional>
#include <optional>

#include "common/Error.h"
#include "common/Numeric.h"

namespace tw {

namespace {

// One size step: the arithmetic that feeds the assignment and the assignment
// itself. A failure of either leaves the size as it was.
void SizeStep(float& size, const std::function<double()>& compute) {
  double value = 0;
  try {
    // Errors raised by IntDiv or Mul32 are caught here, so only that one step is lost.
    value = compute();
  } catch (const Error&) {
    return;
  }
  if (value < 0) {
    return;  // the picture refuses a negative size
  }
  size = static_cast<float>(value);
}

}  // namespace

LayoutPlaces ComputeLayout(const LayoutInput& in) {
  LayoutPlaces out;
  const double width = in.ControlWidth;
  const double height = in.ControlHeight;
  const double captionHeight = in.CaptionHeight;

  if (in.TextPosition == 0) {
    out.CaptionTop = static_cast<float>(height - captionHeight);
  } else {
    // With any other TextPosition the caption is centred vertically: (1200 - 300) / 2 gives 450.
    out.CaptionTop = static_cast<float>(IntDiv(CLng(height - captionHeight), 2));
  }

  out.AreaWidth = CLng(width);
  if (!in.CaptionEmpty && in.TextPosition == 0) {
    out.AreaHeight = CLng(height - in.Gradino - IntDiv(CLng(captionHeight), 2));
  } else {
    out.AreaHeight = CLng(height - in.Gradino);
  }

  out.ImageWidth = in.ImageWidth;
  out.ImageHeight = in.ImageHeight;
  // These are copied before the size steps so that the lambdas read fixed values.
  const std::int32_t areaWidth = out.AreaWidth;
  const std::int32_t areaHeight = out.AreaHeight;
  if (!in.Stretch) {
    SizeStep(out.ImageWidth, [&] { return static_cast<double>(in.PictureWidth); });
    SizeStep(out.ImageHeight, [&] { return static_cast<double>(in.PictureHeight); });
  } else {
    // Stretching first fills the width and derives the height from the picture's aspect. A 32 x 32
    // picture in a 1500 x 1000 area first gets 1500 x 1500. The height then exceeds 1000, so the
    // picture is refit to 1000 x 1000.
    SizeStep(out.ImageWidth, [&] { return static_cast<double>(areaWidth); });
    SizeStep(out.ImageHeight, [&] {
      return static_cast<double>(IntDiv(Mul32(areaWidth, in.PictureHeight), in.PictureWidth));
    });
    if (out.ImageHeight > static_cast<float>(areaHeight)) {
      SizeStep(out.ImageHeight, [&] { return static_cast<double>(areaHeight); });
      SizeStep(out.ImageWidth, [&] {
        return static_cast<double>(IntDiv(Mul32(areaHeight, in.PictureWidth), in.PictureHeight));
      });
    }
  }

  // Centring uses whatever size the steps left: ImageTop (1000 - 1000) / 2 = 0, ImageLeft (1500 -
  // 1000) / 2 = 250.
  out.ImageTop = static_cast<float>(IntDiv(CLng(static_cast<double>(areaHeight) - out.ImageHeight), 2));
  out.ImageLeft = static_cast<float>(IntDiv(CLng(static_cast<double>(areaWidth) - out.ImageWidth), 2));
  return out;
}

}  // namespace tw
