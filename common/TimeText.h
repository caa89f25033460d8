#pragma once

#include <cstdint>
#include <string>

namespace tw {

// Whole seconds as hours ":" minutes ":" seconds in plain decimal without
// leading zeros: 187 gives "0:3:7".
std::string FormatHms(std::int32_t seconds);

}  // namespace tw
