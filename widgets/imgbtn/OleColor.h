#pragma once

#include <QColor>
#include <QPalette>
#include <cstdint>

namespace tw {

// Colours are 32-bit values: 0x00BBGGRR for a plain colour (8421504 is grey
// 0x808080, 16777215 white), or, with the top bit set, a system colour named
// by its index in the low bits (0x80000012 button text, 0x8000000F button face).
using OleColor = std::uint32_t;

inline constexpr OleColor kSystemColorFlag = 0x80000000u;
inline constexpr OleColor kColorButtonText = 0x80000012u;
inline constexpr OleColor kColorButtonFace = 0x8000000Fu;

// The colour to draw with. System colours resolve to the palette's roles
// (button text, button face, window, highlight...); an index without a role
// of its own gives the palette's window colour.
QColor ResolveColor(OleColor color, const QPalette& palette);

}  // namespace tw
