#pragma once

#include <string_view>

namespace tw {

// The number at the start of a text, read as far as a decimal number goes:
// blanks (space, tab, line feed) anywhere are skipped, then an optional sign,
// digits, an optional decimal point and digits, and an optional exponent
// (E or D, a sign, digits). The first character that cannot continue the
// number ends it; a text that starts with none gives 0. "2 - B" gives 2,
// "1.5x" gives 1.5.
double LeadingNumber(std::string_view text) noexcept;

}  // namespace tw
