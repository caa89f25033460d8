/*
 * Chooses one encoding for a set of texts and turns each text into UTF-8 with it. The constructor
 * joins the texts, and ChooseEncoding tries strict UTF-8 first, then a listed detector guess that
 * converts the whole without error, then Windows-1252. Decode then copies UTF-8 as it stands, maps
 * Windows-1252 through the table, or runs an iconv converter made for that call. DecodeText and
 * DecodeFileName decode single names, a path one slash-separated part at a time.
 */
#include "common/TextDecoder.h"

#include <array>

#include "common/CharsetHandles.h"

namespace tw {

namespace {

// The characters of Windows-1252's 0x80..0x9F; 0 where it assigns none.
constexpr std::array<char16_t, 32> kWindows1252High = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

constexpr std::uint32_t kHighestCode = 0x10FFFF;
constexpr std::uint32_t kFirstSurrogate = 0xD800;
constexpr std::uint32_t kLastSurrogate = 0xDFFF;

// Encodes one code unit in one to three bytes; a char16_t never exceeds 0xFFFF, so no four-byte
// form is needed. For example, 0x00E9 gives C3 A9.
void AppendUtf8(std::string& out, char16_t code) {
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

std::string FromWindows1252(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (const char ch : bytes) {
    const auto c = static_cast<unsigned char>(ch);
    // Bytes outside 0x80..0x9F, and the zero entries within that range, become the code point of
    // the same number, so every byte decodes.
    const bool high = c >= 0x80 && c < 0xA0 && kWindows1252High[c - 0x80] != 0;
    AppendUtf8(out, high ? kWindows1252High[c - 0x80] : char16_t{c});
  }
  return out;
}

// The detector's guesses that are taken; see the header for why the Latin
// code pages are not.
constexpr std::array<std::string_view, 12> kTrustedGuesses = {
    "SHIFT_JIS", "EUC-JP", "GB18030",      "BIG5",   "EUC-TW", "EUC-KR",
    "UHC",       "CP949",  "WINDOWS-1251", "KOI8-R", "IBM866", "ISO-8859-5"};

bool IsTrusted(std::string_view guess) {
  for (const std::string_view trusted : kTrustedGuesses) {
    if (guess == trusted) {
      return true;
    }
  }
  return false;
}

std::string ChooseEncoding(std::string_view joined) {
  if (IsStrictUtf8(joined)) {
    return std::string(kUtf8);
  }
  std::string guess = GuessCharset(joined);
  if (IsTrusted(guess)) {
    Utf8Converter converter(guess);
    if (converter.Strict(joined)) {
      return guess;
    }
  }
  return std::string(kWindows1252);
}

}  // namespace

bool IsStrictUtf8(std::string_view bytes) noexcept {
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    std::size_t more = 0;
    std::uint32_t code = 0;
    std::uint32_t least = 0;
    // The lead byte fixes how many continuation bytes follow and the smallest code they may give.
    // C0 and C1 pass this test but are caught below as overlong.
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
    // Counting the bytes that remain after the lead byte cannot underflow, because i < size.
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
    // For example, C0 AF builds 0x2F, which is below least 0x80, and F4 90 80 80 builds 0x110000,
    // which is above the highest code; both are rejected.
    if (code < least || code > kHighestCode || (code >= kFirstSurrogate && code <= kLastSurrogate)) {
      return false;
    }
    i += more + 1;
  }
  return true;
}

TextDecoder::TextDecoder(std::span<const std::string_view> texts) {
  std::string joined;
  for (const std::string_view text : texts) {
    joined += text;
  }
  // Joining lets a character split across two texts pass as UTF-8, and gives the detector more
  // bytes than any single piece.
  encoding_ = ChooseEncoding(joined);
}

std::string TextDecoder::Decode(std::string_view bytes) const {
  // A piece of a set judged UTF-8 as a whole passes as it stands, even the
  // half of a character that the next piece completes.
  if (encoding_ == kUtf8) {
    return std::string(bytes);
  }
  if (encoding_ == kWindows1252) {
    return FromWindows1252(bytes);
  }
  Utf8Converter converter(encoding_);
  return converter.Lenient(bytes);
}

std::string DecodeText(std::string_view bytes) { return TextDecoder({bytes}).Decode(bytes); }

std::string DecodeFileName(std::string_view path) {
  std::string decoded;
  decoded.reserve(path.size());
  std::size_t start = 0;
  for (;;) {
    const std::size_t slash = path.find('/', start);
    // After the last slash, npos as the length takes the rest of the path; a leading, trailing or
    // doubled slash gives an empty part.
    decoded += DecodeText(path.substr(start, slash == std::string_view::npos ? slash : slash - start));
    if (slash == std::string_view::npos) {
      return decoded;
    }
    decoded += '/';
    start = slash + 1;
  }
}

}  // namespace tw
