#pragma once

#include <cstdint>

namespace tw {

// What the image button's layout reads: the control's size, the caption's
// height after it took the control's width, the fields and the picture's
// size before the layout. Lengths in twips.
struct LayoutInput {
  float ControlWidth = 0;
  float ControlHeight = 0;
  float CaptionHeight = 0;
  bool CaptionEmpty = false;
  std::int32_t TextPosition = 0;
  std::int16_t Gradino = 0;
  bool Stretch = true;
  std::int32_t PictureWidth = 0;
  std::int32_t PictureHeight = 0;
  float ImageWidth = 0;
  float ImageHeight = 0;
};

// Where the layout puts the caption and the picture.
struct LayoutPlaces {
  float CaptionTop = 0;
  std::int32_t AreaWidth = 0;
  std::int32_t AreaHeight = 0;
  float ImageWidth = 0;
  float ImageHeight = 0;
  float ImageLeft = 0;
  float ImageTop = 0;
};

// The layout of caption and picture. The picture's size is found in steps,
// one assignment each; a step that divides by zero, overflows 32 bits or
// would give the picture a negative size is skipped, and the picture keeps
// the size it had. The other steps raise the overflow error when the control
// is beyond the 32-bit range.
LayoutPlaces ComputeLayout(const LayoutInput& in);

}  // namespace tw
