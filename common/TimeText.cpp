#include "common/TimeText.h"

namespace tw {

std::string FormatHms(std::int32_t seconds) {
  // Integer division truncates towards zero, so a negative count shows with
  // its signs in each field, as the plain arithmetic gives it.
  const std::int32_t h = seconds / 3600;
  const std::int32_t m = (seconds % 3600) / 60;
  const std::int32_t s = seconds % 60;
  return std::to_string(h) + ":" + std::to_string(m) + ":" + std::to_string(s);
}

}  // namespace tw
