/*
 * Tests how raw bytes from song texts and file names become UTF-8. DecodeText keeps strict UTF-8
 * as it is, and reads other single texts byte by byte as Windows-1252, taking that code page's
 * unassigned bytes as Latin-1; a lone Shift-JIS title is still read as Japanese. A TextDecoder is
 * built over all texts of one origin, picks one encoding for the set, reports it through
 * Encoding(), and then uses it in Decode. DecodeFileName chooses an encoding for each part of a
 * path. Texts come from the helper Encoded, and the C library's iconv serves as the reference
 * table.
 */
#include <gtest/gtest.h>

#include <iconv.h>

#include <string>
#include <string_view>
#include <vector>

#include "common/TextDecoder.h"
#include "support/Encoded.h"

namespace tw {
namespace {

using test::Encoded;

// bytes is the input, and shown is the UTF-8 text expected back.
struct TextCase {
  const char* what;
  std::string bytes;
  std::string shown;
};

TEST(TextDecoder, StrictUtf8ElseWindows1252) {
  const TextCase cases[] = {
      {"ASCII", "plain", "plain"},
      {"two-byte UTF-8", "citt\xC3\xA0", "citt\xC3\xA0"},
      {"three-byte UTF-8", "\xE2\x82\xAC 5", "\xE2\x82\xAC 5"},
      {"four-byte UTF-8", "\xF0\x9F\x8E\xB5", "\xF0\x9F\x8E\xB5"},
      {"the highest code point", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},
      {"empty", "", ""},
      {"a Latin-1 letter", "citt\xE0", "citt\xC3\xA0"},
      {"the euro sign", "\x80", "\xE2\x82\xAC"},
      {"curly quotes", "\x93ok\x94", "\xE2\x80\x9Cok\xE2\x80\x9D"},
      {"an unassigned byte is Latin-1's control", "\x81", "\xC2\x81"},
      // An overlong slash is no UTF-8: each byte is a character.
      {"overlong in two bytes", "\xC0\xAF", "\xC3\x80\xC2\xAF"},
      {"overlong in three bytes", "\xE0\x80\xAF", "\xC3\xA0\xE2\x82\xAC\xC2\xAF"},
      {"overlong in four bytes", "\xF0\x80\x80\xAF", "\xC3\xB0\xE2\x82\xAC\xE2\x82\xAC\xC2\xAF"},
      {"a surrogate", "\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC"},
      {"past U+10FFFF", "\xF4\x90\x80\x80", "\xC3\xB4\xC2\x90\xE2\x82\xAC\xE2\x82\xAC"},
      {"a sequence cut at the end", "ab\xE2\x82", "ab\xC3\xA2\xE2\x80\x9A"},
      {"a sequence cut by a letter", "\xC3x", "\xC3\x83x"},
      {"a lone continuation byte", "\xA9 1995", "\xC2\xA9 1995"},
      // One bad byte makes the whole text Windows-1252, the valid pair too.
      {"UTF-8 and Latin-1 in one text", "\xE9t\xC3\xA9", "\xC3\xA9t\xC3\x83\xC2\xA9"},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A text counts as strict UTF-8 exactly when decoding leaves it unchanged, so one table checks
    // both functions; the empty text is UTF-8.
    EXPECT_EQ(IsStrictUtf8(c.bytes), c.bytes == c.shown);
    EXPECT_EQ(DecodeText(c.bytes), c.shown);
  }
}

// Each byte from 0x80 up alone, against the C library's own Windows-1252
// table; the bytes it leaves unassigned are Latin-1's.
TEST(TextDecoder, HighBytesAreWindows1252AsTheCLibraryReadsIt) {
  iconv_t convert = iconv_open("UTF-8", "WINDOWS-1252");
  // iconv_open returns (iconv_t)-1 on failure, and the ASSERT then ends the test before the loop.
  ASSERT_NE(convert, reinterpret_cast<iconv_t>(-1));
  for (int value = 0x80; value <= 0xFF; ++value) {
    SCOPED_TRACE(value);
    std::string in(1, static_cast<char>(value));
    // Eight bytes hold the UTF-8 form of any single character.
    char out[8] = {};
    char* inPlace = in.data();
    std::size_t inLeft = in.size();
    char* outPlace = out;
    std::size_t outLeft = sizeof out;
    // A call with null input resets the converter's state, so a byte that failed earlier cannot
    // affect the next one.
    iconv(convert, nullptr, nullptr, nullptr, nullptr);
    std::string expected;
    // iconv returns (size_t)-1 for a byte it has no mapping for, and only the five listed bytes
    // may fail. For those, the expected text is the two-byte UTF-8 form of the code point equal to
    // the byte, which begins with 0xC2 in the range 0x80 to 0xBF.
    if (iconv(convert, &inPlace, &inLeft, &outPlace, &outLeft) == static_cast<std::size_t>(-1)) {
      EXPECT_TRUE(value == 0x81 || value == 0x8D || value == 0x8F || value == 0x90 || value == 0x9D);
      expected = {static_cast<char>(0xC2), static_cast<char>(value)};
    } else {
      // On success, the expected text is what iconv wrote, up to where outPlace stopped.
      expected.assign(out, outPlace);
    }
    EXPECT_EQ(DecodeText(in), expected);
  }
  iconv_close(convert);
}

TEST(TextDecoder, TextsOfOneOriginShareOneEncoding) {
  struct SetCase {
    const char* what;
    std::vector<std::string_view> texts;
    std::string_view encoding;
    std::vector<std::string> shown;
  };
  // The encoding is judged over the whole set. A character split across two pieces still leaves
  // the set UTF-8, and each piece comes back with its bytes unchanged. One piece that is not UTF-8
  // turns every piece into Windows-1252, and an empty set reports UTF-8.
  const SetCase cases[] = {
      {"all UTF-8", {"Caf\xC3\xA9", "ok"}, kUtf8, {"Caf\xC3\xA9", "ok"}},
      {"a character split over two pieces", {"Gr\xC3", "\xBC\xC3\x9F"}, kUtf8, {"Gr\xC3", "\xBC\xC3\x9F"}},
      // A piece that is UTF-8 on its own is still read with the others.
      {"one piece no UTF-8",
       {"Caf\xC3\xA9", "\x93ok\x94"},
       kWindows1252,
       {"Caf\xC3\x83\xC2\xA9", "\xE2\x80\x9Cok\xE2\x80\x9D"}},
      {"a sequence cut at the last piece's end", {"ok", "\xC3"}, kWindows1252, {"ok", "\xC3\x83"}},
      {"no texts", {}, kUtf8, {}},
  };
  for (const SetCase& c : cases) {
    SCOPED_TRACE(c.what);
    const TextDecoder decoder(c.texts);
    EXPECT_EQ(decoder.Encoding(), c.encoding);
    std::vector<std::string> shown;
    for (const std::string_view text : c.texts) {
      shown.push_back(decoder.Decode(text));
    }
    EXPECT_EQ(shown, c.shown);
  }
}

// What a song holds: a title and a few lines of words, in the encoding its
// author's system wrote.
struct SongTextCase {
  const char* charset;
  std::vector<std::string_view> lines;
  std::string_view chosen;
};

// chosen is what Encoding must report, and it can name a wider encoding than the charset the lines
// were written in.
const SongTextCase kSongTexts[] = {
    {"SHIFT_JIS", {"さくら さくら", "やよいの そらは", "みわたす かぎり", "かすみか くもか"}, "SHIFT_JIS"},
    {"EUC-JP", {"ふるさと", "うさぎ追いし かの山", "小鮒釣りし かの川", "夢は今も めぐりて"}, "EUC-JP"},
    // GBK is read as GB18030, the encoding that contains it.
    {"GBK", {"月亮代表我的心", "你问我爱你有多深", "我爱你有几分", "我的情也真 我的爱也真"}, "GB18030"},
    {"BIG5", {"月亮代表我的心", "你問我愛你有多深", "我愛你有幾分", "我的情也真 我的愛也真"}, "BIG5"},
    // EUC-KR is read as UHC, the code page that contains it.
    {"EUC-KR",
     {"아리랑", "아리랑 아리랑 아라리요", "아리랑 고개로 넘어간다", "나를 버리고 가시는 님은"},
     "UHC"},
    {"WINDOWS-1251", {"Катюша", "Расцветали яблони и груши", "Поплыли туманы над рекой"}, "WINDOWS-1251"},
    {"WINDOWS-1252",
     {"Frère Jacques", "Dormez-vous ? Sonnez les matines", "Ding, daing, dong"},
     kWindows1252},
    {"WINDOWS-1252", {"Für Elise", "Schöne Grüße aus München", "über die Brücke"}, kWindows1252},
    {"UTF-8", {"さくら さくら", "Расцветали яблони", "città"}, kUtf8},
};

TEST(TextDecoder, ASongsTextsAreReadInTheEncodingTheyWereWrittenIn) {
  for (const SongTextCase& c : kSongTexts) {
    SCOPED_TRACE(c.charset);
    std::vector<std::string> bytes;
    for (const std::string_view line : c.lines) {
      // Each line is turned into the charset's bytes, and decoding must give back the original
      // line.
      bytes.push_back(Encoded(c.charset, line));
    }
    // The views point into bytes, so bytes must outlive the decoder and every Decode call below.
    const std::vector<std::string_view> texts(bytes.begin(), bytes.end());
    const TextDecoder decoder(texts);
    EXPECT_EQ(decoder.Encoding(), c.chosen);
    for (std::size_t i = 0; i < texts.size(); ++i) {
      EXPECT_EQ(decoder.Decode(texts[i]), c.lines[i]);
    }
  }
}

TEST(TextDecoder, AShiftJisTitleAloneIsJapanese) {
  const std::string title = Encoded("SHIFT_JIS", "さくら さくら");
  EXPECT_EQ(DecodeText(title), "さくら さくら");
}

// Counts characters by counting every byte that is not a UTF-8 continuation byte (10xxxxxx), so
// each lead byte counts once.
std::size_t Characters(std::string_view utf8) {
  std::size_t count = 0;
  for (const char ch : utf8) {
    count += (static_cast<unsigned char>(ch) & 0xC0) != 0x80 ? 1 : 0;
  }
  return count;
}

// Texts that no detected encoding reads whole fall back on Windows-1252: every
// byte still shows, the ASCII ones as they are.
TEST(TextDecoder, MixedOrBrokenTextsFallBackOnWindows1252) {
  struct FallbackCase {
    const char* what;
    std::vector<std::string> texts;
  };
  const FallbackCase cases[] = {
      {"a Shift-JIS title over Cyrillic words",
       {Encoded("SHIFT_JIS", "さくら さくら やよいの そらは"),
        Encoded("WINDOWS-1251", "Расцветали яблони и груши")}},
      {"Shift-JIS words cut by a stray byte",
       {Encoded("SHIFT_JIS", "みわたす かぎり"), "\x82 ", Encoded("SHIFT_JIS", "かすみか くもか")}},
      {"Big5 words with a half character at the end",
       {Encoded("BIG5", "月亮代表我的心"), Encoded("BIG5", "你問我愛你有多深") + "\xA4"}},
  };
  for (const FallbackCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The views point into c.texts, which lives for the whole loop body.
    const std::vector<std::string_view> texts(c.texts.begin(), c.texts.end());
    const TextDecoder decoder(texts);
    EXPECT_EQ(decoder.Encoding(), kWindows1252);
    for (const std::string_view text : texts) {
      const std::string shown = decoder.Decode(text);
      EXPECT_TRUE(IsStrictUtf8(shown));
      // Windows-1252 gives exactly one character for each byte, so the character count of the
      // valid UTF-8 output must equal the input's byte count.
      EXPECT_EQ(Characters(shown), text.size()) << "each byte is one character";
    }
  }
}

// A character of a multi-byte encoding cut in two by the end of a piece shows
// as the replacement character; the other pieces are whole.
TEST(TextDecoder, AHalfCharacterAtAPiecesEndIsReplaced) {
  const std::string words = Encoded("SHIFT_JIS", "さくら さくら やよいの そらは みわたす かぎり");
  // Kana take two bytes each in Shift-JIS, so the first three bytes are one whole character and
  // the first byte of the next.
  const std::string cut = words.substr(0, 3);
  const std::string rest = words.substr(3);
  // rest begins with the orphaned second byte, yet the pair of pieces still leads to Shift-JIS.
  const TextDecoder decoder({cut, rest});
  ASSERT_EQ(decoder.Encoding(), "SHIFT_JIS");
  EXPECT_EQ(decoder.Decode(cut), "さ\xEF\xBF\xBD");
  // Decode also accepts a text the decoder was not built from and reads it in the chosen encoding.
  EXPECT_EQ(decoder.Decode(Encoded("SHIFT_JIS", "くら")), "くら");
}

TEST(TextDecoder, EachPartOfAPathIsDecodedOnItsOwn) {
  // Parts between slashes choose their own encoding, so one path can mix UTF-8 and Windows-1252.
  // The slashes pass through unchanged, and a name with no slash is a single part.
  const TextCase cases[] = {
      {"a UTF-8 folder, a Latin-1 file", "/home/jos\xC3\xA9/caf\xE9.mid",
       "/home/jos\xC3\xA9/caf\xC3\xA9.mid"},
      {"a Latin-1 folder, a UTF-8 file", "\xE9t\xE9/caf\xC3\xA9.mid", "\xC3\xA9t\xC3\xA9/caf\xC3\xA9.mid"},
      {"one part in both", "/m/\xE9t\xC3\xA9", "/m/\xC3\xA9t\xC3\x83\xC2\xA9"},
      {"slashes alone", "//", "//"},
      {"a name without a folder", "\x93x\x94", "\xE2\x80\x9Cx\xE2\x80\x9D"},
      {"empty", "", ""},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(DecodeFileName(c.bytes), c.shown);
  }
}

}  // namespace
}  // namespace tw
