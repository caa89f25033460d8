#pragma once

#include <cmath>

namespace tw {

// Lengths in the design are twips: 15 to a pixel on a standard screen. Controls
// keep their geometry in twips, as single-precision values, and convert to
// pixels only where Qt needs them.
inline constexpr int kTwipsPerPixel = 15;

// Pixels from twips, rounded to the nearest pixel so that a control placed at
// 7 twips lands where it is drawn, not a whole pixel early.
inline int TwipsToPixels(float twips) noexcept {
  return static_cast<int>(std::lround(static_cast<double>(twips) / kTwipsPerPixel));
}
inline float PixelsToTwips(double pixels) noexcept { return static_cast<float>(pixels * kTwipsPerPixel); }

struct TwipsRect {
  float Left = 0;
  float Top = 0;
  float Width = 0;
  float Height = 0;

  int PixelLeft() const noexcept { return TwipsToPixels(Left); }
  int PixelTop() const noexcept { return TwipsToPixels(Top); }
  // Width and height from the rounded edges, so that neighbouring controls meet.
  int PixelWidth() const noexcept { return TwipsToPixels(Left + Width) - TwipsToPixels(Left); }
  int PixelHeight() const noexcept { return TwipsToPixels(Top + Height) - TwipsToPixels(Top); }
};

}  // namespace tw
