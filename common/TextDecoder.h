#pragma once

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace tw {

// The names, as iconv spells them, of the two encodings every decoding falls
// back on.
inline constexpr std::string_view kUtf8 = "UTF-8";
inline constexpr std::string_view kWindows1252 = "WINDOWS-1252";

// True when the bytes are strict UTF-8: no overlong forms, no surrogates,
// nothing past U+10FFFF, no sequence cut short.
bool IsStrictUtf8(std::string_view bytes) noexcept;

// The one reading of text bytes that come from outside (a song's title and
// words, a file's or a play list's name) as UTF-8 to show.
//
// Texts of one origin, such as the title and words of a song, are decoded
// together: one tool wrote them in one encoding, and a single piece is often
// too short to tell. The encoding is chosen once, when the decoder is made:
//
// 1. UTF-8 when, one after the other, the texts are strict UTF-8 (a
//    character may straddle two pieces). Plain ASCII is UTF-8.
// 2. Else the charset detector's guess from all the texts together, when it
//    is one of the multi-byte East Asian encodings (Shift-JIS, EUC-JP, GBK as
//    GB18030, Big5, EUC-TW, EUC-KR as UHC) or a Cyrillic code page
//    (Windows-1251, KOI8-R, CP866, ISO-8859-5), and every text converts
//    cleanly from it. The detector's other guesses, the Latin code pages, are
//    not taken: on a few accented letters it names ISO-8859-2 or -13 as often
//    as the Western page, and a wrong Latin page turns "città" into "cittą".
// 3. Else Windows-1252, the code page the older Western tools wrote: each
//    byte is its character, Latin-1 with printable characters in 0x80..0x9F.
//    Its five unassigned bytes (0x81, 0x8D, 0x8F, 0x90, 0x9D) are taken as
//    Latin-1 reads them, as control characters. Every byte string decodes.
//
// A single short title is decided on its own few bytes: a Japanese or Chinese
// title of a few characters is told apart by its byte pairs (two Shift-JIS
// kana already are), while a short Cyrillic one may come out as a Latin guess
// and so as Windows-1252 letters. A song's title is therefore decoded with its
// words and markers (platform/midifile/SongText.h), not alone.
class TextDecoder {
 public:
  explicit TextDecoder(std::span<const std::string_view> texts);
  TextDecoder(std::initializer_list<std::string_view> texts)
      : TextDecoder(std::span<const std::string_view>(texts.begin(), texts.size())) {}

  // The chosen encoding's name as iconv spells it: kUtf8, kWindows1252 or
  // the detector's ("SHIFT_JIS", "EUC-JP", "GB18030", "BIG5", "UHC"...).
  const std::string& Encoding() const noexcept { return encoding_; }

  // One of the texts the decoder was made from, as UTF-8. In a multi-byte
  // encoding, half a character cut off by the end of a piece shows as U+FFFD.
  std::string Decode(std::string_view bytes) const;

 private:
  std::string encoding_ = std::string(kUtf8);
};

// A text of its own origin (one name, one title), as UTF-8.
std::string DecodeText(std::string_view bytes);

// A file's path as UTF-8, each part between slashes decoded on its own: a
// folder and the file in it were often named by different programs, one in
// UTF-8 and the other in an older code page.
std::string DecodeFileName(std::string_view path);

}  // namespace tw
