#pragma once

#include <cstdint>

namespace tw {

// Booleans are kept as -1 (true) and 0 (false): in the buttons' Value, in the
// settings file, and wherever the code tests a Value against -1.
inline constexpr std::int16_t kTrue = -1;
inline constexpr std::int16_t kFalse = 0;
constexpr std::int16_t ToVbBool(bool b) noexcept { return b ? kTrue : kFalse; }

// Rounds a real to the nearest whole number, a tie to the even neighbour
// (2.5 gives 2, 3.5 gives 4). Raises the overflow error when the result does
// not fit the target width.
std::int16_t CInt(double value);
std::int32_t CLng(double value);

// Rounding to nearest-even without a width check, for callers that range-check themselves.
double RoundHalfEven(double value) noexcept;

// Integer division that drops the remainder towards zero; raises the
// division-by-zero error for a zero divisor.
std::int32_t IntDiv(std::int32_t a, std::int32_t b);

// 16-bit signed arithmetic that raises the overflow error instead of wrapping.
std::int16_t Add16(std::int16_t a, std::int16_t b);
std::int16_t Sub16(std::int16_t a, std::int16_t b);
std::int16_t Mul16(std::int16_t a, std::int16_t b);

// 32-bit signed arithmetic with the same rule.
std::int32_t Add32(std::int32_t a, std::int32_t b);
std::int32_t Sub32(std::int32_t a, std::int32_t b);
std::int32_t Mul32(std::int32_t a, std::int32_t b);

}  // namespace tw
