#include "app/window/LeadingNumber.h"

#include <charconv>
#include <limits>
#include <string>

namespace tw {

namespace {
bool IsBlank(char c) noexcept { return c == ' ' || c == '\t' || c == '\n'; }
bool IsDigit(char c) noexcept { return c >= '0' && c <= '9'; }
}  // namespace

double LeadingNumber(std::string_view text) noexcept {
  // Gather the characters of the number without the blanks, then read them
  // with from_chars, which ignores the locale: the point is always the
  // decimal separator here.
  std::string number;
  bool digits = false;
  bool point = false;
  bool exponent = false;
  for (const char c : text) {
    if (IsBlank(c)) {
      continue;
    }
    const char last = number.empty() ? '\0' : number.back();
    if ((c == '+' || c == '-') && (number.empty() || last == 'E')) {
      number += c;
    } else if (IsDigit(c)) {
      number += c;
      digits = true;
    } else if (c == '.' && !point && !exponent) {
      number += c;
      point = true;
    } else if ((c == 'e' || c == 'E' || c == 'd' || c == 'D') && digits && !exponent) {
      number += 'E';
      exponent = true;
    } else {
      break;
    }
  }
  if (!digits) {
    return 0.0;
  }
  // An exponent without digits ("2E") counts as no exponent.
  while (!number.empty() && (number.back() == 'E' || number.back() == '+' || number.back() == '-')) {
    number.pop_back();
  }
  const bool negative = number.front() == '-';
  const std::size_t start = (number.front() == '-' || number.front() == '+') ? 1 : 0;
  double value = 0.0;
  const auto [end, ec] = std::from_chars(number.data() + start, number.data() + number.size(), value);
  (void)end;
  if (ec == std::errc::result_out_of_range) {
    // Beyond a double: infinity (no whole number takes it), or 0 for a tiny one.
    value = number.find("E-") != std::string::npos ? 0.0 : std::numeric_limits<double>::infinity();
  }
  return negative ? -value : value;
}

}  // namespace tw
