/*
 * Turns the settings' numbers and Booleans into text and back, in the user's locale. FormatReal
 * has std::to_chars write the shortest general form with 7 significant digits, then swaps "." for
 * the locale's separator and "e" for "E". ParseReal and ParseBoolean go the other way: Normalise
 * rewrites the locale's text into the form std::from_chars reads, and the conversion must use
 * every byte and give a finite value.
 */
#include "settings/SettingText.h"

#include <QLocale>
#include <QString>

#include <array>
#include <charconv>
#include <cmath>
#include <system_error>

#include "common/Numeric.h"

namespace tw {

namespace {

bool IsDigit(char c) noexcept { return c >= '0' && c <= '9'; }

// Rewrites text in the locale's form as the form from_chars reads ("-12.5e3"),
// or gives nothing when it does not have the form of a number.
std::optional<std::string> Normalise(std::string_view text, std::string_view decimalSeparator) {
  std::string out;
  std::size_t i = 0;
  // A "+" is read but not copied, because std::from_chars takes no leading plus sign.
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
    if (text[i] == '-') {
      out += '-';
    }
    ++i;
  }
  std::size_t digits = 0;
  while (i < text.size() && IsDigit(text[i])) {
    out += text[i++];
    ++digits;
  }
  // The separator is only looked for after the integer digits, and digits counts both sides, so
  // with "," the text ",5" becomes ".5" and is accepted.
  if (!decimalSeparator.empty() && text.substr(i).starts_with(decimalSeparator)) {
    i += decimalSeparator.size();
    out += '.';
    while (i < text.size() && IsDigit(text[i])) {
      out += text[i++];
      ++digits;
    }
  }
  if (digits == 0) {
    return std::nullopt;
  }
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
    out += 'e';
    ++i;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
      out += text[i++];
    }
    std::size_t exponentDigits = 0;
    while (i < text.size() && IsDigit(text[i])) {
      out += text[i++];
      ++exponentDigits;
    }
    if (exponentDigits == 0) {
      return std::nullopt;
    }
  }
  // Any byte left over refuses the whole text, so a thousands separator fails: with "," as
  // separator, "1.234,5" stops after "1".
  if (i != text.size()) {
    return std::nullopt;
  }
  return out;
}

template <typename Real>
std::optional<Real> ParseNumber(std::string_view text, std::string_view decimalSeparator) {
  const std::optional<std::string> normal = Normalise(text, decimalSeparator);
  if (!normal) {
    return std::nullopt;
  }
  Real value{};
  const char* first = normal->data();
  const char* last = first + normal->size();
  const auto [end, error] = std::from_chars(first, last, value);
  // An out-of-range value such as "1e39" as a float gives result_out_of_range, so ParseReal gives
  // nothing for it.
  if (error != std::errc() || end != last || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) noexcept {
  if (a.size() != b.size()) {
    return false;
  }
  for (std::size_t i = 0; i < a.size(); ++i) {
    // Only ASCII letters are folded; other bytes must match exactly.
    const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::string LocaleDecimalSeparator() {
  const std::string separator = QLocale::system().decimalPoint().toStdString();
  // An empty decimal point from the locale falls back to ".".
  return separator.empty() ? std::string(".") : separator;
}

std::string FormatReal(float value, std::string_view decimalSeparator) {
  // -0.0f compares equal to 0.0f, so this stores a positive zero and the text is "0".
  if (value == 0.0f) {
    value = 0.0f;  // no "-0"
  }
  std::array<char, 64> buffer{};
  // General format at precision 7 writes 12345678 as "1.234568e+07", which the loop turns into
  // "1.234568E+07".
  const auto result =
      std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::general, 7);
  std::string out;
  for (const char* p = buffer.data(); p != result.ptr; ++p) {
    if (*p == '.') {
      out += decimalSeparator;
    } else if (*p == 'e') {
      out += 'E';
    } else {
      out += *p;
    }
  }
  return out;
}

std::optional<float> ParseReal(std::string_view text, std::string_view decimalSeparator) {
  return ParseNumber<float>(text, decimalSeparator);
}

std::optional<std::int16_t> ParseBoolean(std::string_view text, std::string_view decimalSeparator) {
  // The number is tried as a double, so "1e39" reads as true here although ParseReal refuses it.
  // The words are only tried when the text is no number.
  if (const std::optional<double> number = ParseNumber<double>(text, decimalSeparator)) {
    return ToVbBool(*number != 0.0);
  }
  if (EqualsIgnoringCase(text, "true") || EqualsIgnoringCase(text, "vero")) {
    return kTrue;
  }
  if (EqualsIgnoringCase(text, "false") || EqualsIgnoringCase(text, "falso")) {
    return kFalse;
  }
  return std::nullopt;
}

}  // namespace tw
