#pragma once

#include <Qt>
#include <cstdint>

namespace tw {

// The codes with which the window's controls (the image buttons, the knobs)
// report the mouse buttons and the shift keys in their MouseDown, MouseMove
// and MouseUp events: bit masks, so that a move can say "the left button
// alone" (kLeftButton exactly).
inline constexpr std::int16_t kLeftButton = 1;
inline constexpr std::int16_t kRightButton = 2;
inline constexpr std::int16_t kMiddleButton = 4;
inline constexpr std::int16_t kBackButton = 8;  // the extra buttons
inline constexpr std::int16_t kForwardButton = 16;

inline constexpr std::int16_t kShiftMask = 1;
inline constexpr std::int16_t kCtrlMask = 2;
inline constexpr std::int16_t kAltMask = 4;

std::int16_t ButtonCode(Qt::MouseButtons buttons) noexcept;
std::int16_t ShiftCode(Qt::KeyboardModifiers modifiers) noexcept;

}  // namespace tw
