/*
 * Gives MIDI text bytes as UTF-8 for display. DisplayText first checks the bytes with IsValidUtf8
 * and returns them unchanged when they pass. Otherwise Utf8FromWindows1252 converts them byte by
 * byte: bytes 0x80..0x9F go through the Windows-1252 table, and every other byte stands for the
 * code point of the same value. AppendUtf8 encodes each resulting character.
 */
#include "platform/midifile/DisplayText.h"

#include <array>
#include <cstdint>

namespace tw {

namespace {

// The characters of Windows-1252's 0x80..0x9F; 0 where it assigns none.
constexpr std::array<std::uint16_t, 32> kHighControls = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Writes one, two or three bytes, so it handles only code points below 0x10000; every byte value
// and table entry passed to it is in that range. For example, 0xE9 becomes 0xC3 0xA9.
void AppendUtf8(std::string& out, std::uint32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

}  // namespace

bool IsValidUtf8(std::string_view bytes) noexcept {
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    std::size_t more = 0;
    std::uint32_t code = 0;
    std::uint32_t least = 0;
    if (c < 0x80) {
      ++i;
      continue;
    }
    // Lead bytes 110xxxxx, 1110xxxx and 11110xxx start a sequence; a stray continuation byte
    // (10xxxxxx) or a byte from 0xF8 up fails here.
    if ((c >> 5) == 0x6) {
      more = 1;
      code = c & 0x1Fu;
      least = 0x80;
    } else if ((c >> 4) == 0xE) {
      more = 2;
      code = c & 0x0Fu;
      least = 0x800;
    } else if ((c >> 3) == 0x1E) {
      more = 3;
      code = c & 0x07u;
      least = 0x10000;
    } else {
      return false;
    }
    // Since i < size, this subtraction cannot wrap; a lone 0xC3 as the last byte leaves 0 < 1 and
    // fails.
    if (bytes.size() - i - 1 < more) {
      return false;
    }
    for (std::size_t k = 1; k <= more; ++k) {
      const auto next = static_cast<unsigned char>(bytes[i + k]);
      if ((next & 0xC0) != 0x80) {
        return false;
      }
      code = (code << 6) | (next & 0x3Fu);
    }
    // least rejects overlong forms: C0 80 decodes to 0, which is below 0x80.
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
      return false;
    }
    i += more + 1;
  }
  return true;
}

std::string Utf8FromWindows1252(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (const char ch : bytes) {
    const auto c = static_cast<unsigned char>(ch);
    // The five zero entries fall through, so 0x81 becomes U+0081.
    if (c >= 0x80 && c < 0xA0 && kHighControls[c - 0x80] != 0) {
      AppendUtf8(out, kHighControls[c - 0x80]);
    } else {
      AppendUtf8(out, c);
    }
  }
  return out;
}

std::string DisplayText(std::string_view bytes) {
  return IsValidUtf8(bytes) ? std::string(bytes) : Utf8FromWindows1252(bytes);
}

}  // namespace tw
