/*
 * Converts between file URLs and local paths, byte for byte. FileUrlPath checks the scheme and
 * host, then decodes percent escapes up to any query or fragment. FileUrlOf percent-encodes every
 * byte outside a small kept set, which FileUrlPath decodes back.
 */
#include "playlist/FileUrl.h"

namespace tw {

namespace {

// -1 for any other character lets the caller test both digits of an escape before decoding either.
int HexValue(char c) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  if (c >= 'a' && c <= 'f') {
    return c - 'a' + 10;
  }
  if (c >= 'A' && c <= 'F') {
    return c - 'A' + 10;
  }
  return -1;
}

// Only the text is lowered, so the prefix must be written in lower case to match.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) {
    return false;
  }
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
    if (c != prefix[i]) {
      return false;
    }
  }
  return true;
}

// The unreserved URL characters plus "/", so folder separators stay readable.
bool KeptInUrl(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~' || c == '/';
}

}  // namespace

std::optional<std::string> FileUrlPath(std::string_view text) {
  if (!StartsWithNoCase(text, "file:")) {
    return std::nullopt;
  }
  // 5 is the length of "file:".
  std::string_view rest = text.substr(5);
  if (rest.substr(0, 2) == "//") {
    rest.remove_prefix(2);
    const std::size_t slash = rest.find('/');
    if (slash == std::string_view::npos) {
      return std::nullopt;
    }
    const std::string_view host = rest.substr(0, slash);
    // The length test makes only the exact host match: "localhost2" is refused.
    if (!host.empty() && !(host.size() == 9 && StartsWithNoCase(host, "localhost"))) {
      return std::nullopt;
    }
    // The slash stays, so the path keeps its leading "/".
    rest.remove_prefix(slash);
  }
  if (rest.empty() || rest.front() != '/') {
    return std::nullopt;
  }
  // With no "?" or "#", find gives npos and the whole rest is kept.
  rest = rest.substr(0, rest.find_first_of("?#"));
  std::string path;
  path.reserve(rest.size());
  for (std::size_t i = 0; i < rest.size(); ++i) {
    // Both digits must be present and hex: a "%2" at the end, or "%zz", is copied as it stands.
    if (rest[i] == '%' && i + 2 < rest.size() && HexValue(rest[i + 1]) >= 0 && HexValue(rest[i + 2]) >= 0) {
      // "%41" gives 4 * 16 + 1 = 65, the byte "A".
      path += static_cast<char>(HexValue(rest[i + 1]) * 16 + HexValue(rest[i + 2]));
      i += 2;
    } else {
      path += rest[i];
    }
  }
  // Refuses a path that holds a NUL byte, which "%00" decodes to.
  if (path.find('\0') != std::string::npos) {
    return std::nullopt;
  }
  return path;
}

std::string FileUrlOf(std::string_view absolutePath) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string url = "file://";
  // Reserves for the worst case, three characters for each byte.
  url.reserve(url.size() + absolutePath.size() * 3);
  for (const char byte : absolutePath) {
    const auto c = static_cast<unsigned char>(byte);
    if (KeptInUrl(c)) {
      url += byte;
    } else {
      url += '%';
      // High nibble, then low: a space (0x20) becomes "%20", byte 0xE9 becomes "%E9".
      url += kHex[c >> 4];
      url += kHex[c & 0x0F];
    }
  }
  return url;
}

}  // namespace tw
