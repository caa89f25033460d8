#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace tw {

// The encodings text bytes are read in.
enum class TextEncoding : std::uint8_t { Utf8, Windows1252 };

// True when the bytes are strict UTF-8: no overlong forms, no surrogates,
// nothing past U+10FFFF, no sequence cut short.
bool IsStrictUtf8(std::string_view bytes) noexcept;

// The one reading of text bytes that come from outside (a song's title and
// words, a file's or a play list's name) as UTF-8 to show.
//
// Texts of one origin, such as the words of a song, are decoded together:
// one tool wrote them in one encoding, and a single piece is often too short
// to tell. They are UTF-8 when, one after the other, they are strict UTF-8
// (a character may straddle two pieces); else each byte is its Windows-1252
// character, the code page the older tools wrote, Latin-1 with printable
// characters in 0x80..0x9F. Its five unassigned bytes (0x81, 0x8D, 0x8F, 0x90,
// 0x9D) are taken as Latin-1 reads them, as control characters.
class TextDecoder {
 public:
  explicit TextDecoder(std::span<const std::string_view> texts);
  TextDecoder(std::initializer_list<std::string_view> texts)
      : TextDecoder(std::span<const std::string_view>(texts.begin(), texts.size())) {}

  TextEncoding Encoding() const noexcept { return encoding_; }

  // One of the texts the decoder was made from, as UTF-8.
  std::string Decode(std::string_view bytes) const;

 private:
  TextEncoding encoding_ = TextEncoding::Utf8;
};

// A text of its own origin (one name, one title), as UTF-8.
std::string DecodeText(std::string_view bytes);

// A file's path as UTF-8, each part between slashes decoded on its own: a
// folder and the file in it were often named by different programs, one in
// UTF-8 and the other in an older code page.
std::string DecodeFileName(std::string_view path);

}  // namespace tw
