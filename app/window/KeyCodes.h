#pragma once

#include <cstdint>

class QKeyEvent;

namespace tw {

// The key code the window's KeyDown events carry: 13 Enter, 46 Delete,
// 8 Backspace, 9 Tab, 27 Escape, 32 Space, 33-40 the page, end, home and
// arrow keys, 45 Insert, 48-57 and 65-90 the digits and letters (capitals),
// 112-123 F1 to F12; any other key gives 0.
std::int16_t KeyCodeOf(const QKeyEvent& event) noexcept;

}  // namespace tw
