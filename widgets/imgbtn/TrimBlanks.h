#pragma once

#include <string_view>

namespace tw {

// The text without the spaces and tabs around it. Design data, property
// values and font descriptions all allow both as blanks.
inline std::string_view TrimBlanks(std::string_view text) noexcept {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
    text.remove_prefix(1);
  }
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
    text.remove_suffix(1);
  }
  return text;
}

}  // namespace tw
