#include "common/Numeric.h"

#include <cmath>
#include <limits>

#include "common/Error.h"

namespace tw {

namespace {

template <typename T>
T Checked(std::int64_t value) {
  if (value < std::numeric_limits<T>::min() || value > std::numeric_limits<T>::max()) {
    RaiseOverflow();
  }
  return static_cast<T>(value);
}

template <typename T>
T RoundChecked(double value) {
  if (std::isnan(value)) {
    RaiseOverflow();
  }
  const double rounded = RoundHalfEven(value);
  // Compare in double before converting: a huge value must not reach the cast.
  if (rounded < static_cast<double>(std::numeric_limits<T>::min()) ||
      rounded > static_cast<double>(std::numeric_limits<T>::max())) {
    RaiseOverflow();
  }
  return static_cast<T>(rounded);
}

}  // namespace

double RoundHalfEven(double value) noexcept {
  // nearbyint honours the current rounding mode, which is round-to-nearest-even
  // unless someone changed it; std::round would send ties away from zero.
  return std::nearbyint(value);
}

std::int16_t CInt(double value) { return RoundChecked<std::int16_t>(value); }
std::int32_t CLng(double value) { return RoundChecked<std::int32_t>(value); }

std::int32_t IntDiv(std::int32_t a, std::int32_t b) {
  if (b == 0) {
    RaiseDivisionByZero();
  }
  // INT32_MIN / -1 is the one quotient that does not fit.
  return Checked<std::int32_t>(static_cast<std::int64_t>(a) / b);
}

std::int16_t Add16(std::int16_t a, std::int16_t b) { return Checked<std::int16_t>(std::int64_t{a} + b); }
std::int16_t Sub16(std::int16_t a, std::int16_t b) { return Checked<std::int16_t>(std::int64_t{a} - b); }
std::int16_t Mul16(std::int16_t a, std::int16_t b) { return Checked<std::int16_t>(std::int64_t{a} * b); }
std::int32_t Add32(std::int32_t a, std::int32_t b) { return Checked<std::int32_t>(std::int64_t{a} + b); }
std::int32_t Sub32(std::int32_t a, std::int32_t b) { return Checked<std::int32_t>(std::int64_t{a} - b); }
std::int32_t Mul32(std::int32_t a, std::int32_t b) { return Checked<std::int32_t>(std::int64_t{a} * b); }

}  // namespace tw
