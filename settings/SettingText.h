#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tw {

// The text forms of the values the player settings keep.
//
// A real is written in the locale's default form: ASCII digits, a leading "-"
// when negative, no thousands separators, at most 7 significant digits, the
// locale's decimal separator only when there is a fraction, and an exponent
// ("1.234568E+07") only for numbers that 7 digits cannot show whole. It is read
// back by the same rules: the locale's decimal separator and no other, no
// thousands separators, an optional exponent, nothing else around it.

// The decimal separator of the user's locale, as UTF-8 bytes ("." or ",").
std::string LocaleDecimalSeparator();

std::string FormatReal(float value, std::string_view decimalSeparator);

// The value of text read as a real, or nothing when it is no finite
// single-precision number in this form.
std::optional<float> ParseReal(std::string_view text, std::string_view decimalSeparator);

// The value of text read as a Boolean: any number, non-zero meaning true (-1),
// zero false (0); or the words True/False or Vero/Falso in any letter case.
// Nothing when it is neither.
std::optional<std::int16_t> ParseBoolean(std::string_view text, std::string_view decimalSeparator);

}  // namespace tw
