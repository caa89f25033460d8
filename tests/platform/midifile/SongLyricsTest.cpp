#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ReadHelpers.h"
#include "common/Lyric.h"
#include "platform/midifile/SongLyrics.h"
#include "platform/midifile/SongTitle.h"
#include "support/Encoded.h"

namespace tw::test {
namespace {

using Strings = std::vector<std::string>;

// Each piece as "time text", with "/" before a piece that starts a line and
// "\" before one that starts a paragraph.
Strings Pieces(const std::vector<LyricSyllable>& syllables) {
  Strings out;
  for (const LyricSyllable& s : syllables) {
    const char* mark = s.NewParagraph ? "\\" : (s.NewLine ? "/" : "");
    out.push_back(std::to_string(s.Time) + " " + mark + s.Text);
  }
  return out;
}

Bytes Sung(std::uint8_t type, const std::string& text) { return Text(type, text); }

struct LyricsCase {
  const char* name;
  Bytes file;
  Strings expected;
};

class Lyrics : public ::testing::TestWithParam<LyricsCase> {};

TEST_P(Lyrics, AreReadWithTheirTimesAndBreaks) {
  const LyricsCase& c = GetParam();
  EXPECT_EQ(Pieces(SongLyrics(MustRead(c.file))), c.expected);
}

const Bytes kNote{0x90, 0x3C, 0x40};

INSTANTIATE_TEST_SUITE_P(
    Songs, Lyrics,
    ::testing::Values(
        LyricsCase{"KaraokeTextEvents",
                   Smf(1, 768,
                       {Track({{0, Sung(1, "@KMIDI KARAOKE FILE")}, {0, Sung(1, "@V0100")}}),
                        Track({{0, Sung(1, "@LENGL")},
                               {0, Sung(1, "@TTwinkle")},
                               {768, Sung(1, "\\Twin")},
                               {384, Sung(1, "kle ")},
                               {384, Sung(1, "star")},
                               {768, Sung(1, "/How ")},
                               {768, Sung(1, "I")},
                               {768, Sung(1, "\\Up ")},
                               {0, kNote}})}),
                   {"768 /Twin", "1152 kle ", "1536 star", "2304 /How ", "3072 I", "3840 \\Up "}},
        // Converters write the words twice; the karaoke text is the one sung.
        LyricsCase{"KaraokeWinsOverLyricEvents",
                   Smf(0, 768,
                       {Track({{0, Sung(1, "@KMIDI KARAOKE FILE")},
                               {100, Sung(5, "La")},
                               {0, Sung(1, "/la")},
                               {0, kNote}})}),
                   {"100 /la"}},
        LyricsCase{"LyricEventsWithCarriageReturns",
                   Smf(0, 768,
                       {Track({{0, Sung(5, "Do ")},
                               {10, Sung(5, "re\r")},
                               {10, Sung(5, "mi")},
                               {10, Sung(5, "\nfa")},
                               {10, Sung(5, "sol\n")},
                               {10, Sung(5, "la")},
                               {0, kNote}})}),
                   {"0 /Do ", "10 re", "20 /mi", "30 \\fa", "40 sol", "50 \\la"}},
        // Without an "@K" header text events are notes of the sequencer's,
        // not words.
        LyricsCase{
            "PlainTextEventsAreNoWords",
            Smf(0, 768, {Track({{0, Sung(1, "Sequenced by me")}, {0, Sung(1, "/not sung")}, {0, kNote}})}),
            {}},
        LyricsCase{"NoTextAtAll", Smf(0, 768, {Track({{0, kNote}})}), {}},
        // A bare mark breaks before the next piece; NULs and tabs go.
        LyricsCase{"BareMarksAndControlBytes",
                   Smf(0, 768,
                       {Track({{0, Sung(5, "one")},
                               {5, Sung(5, "\r")},
                               {5, Sung(5, "two\t")},
                               {5, Sung(5, std::string("three\0\0", 7))},
                               {0, kNote}})}),
                   {"0 /one", "10 /two ", "15 three"}},
        LyricsCase{"Windows1252WhenNotUtf8",
                   Smf(0, 768, {Track({{0, Sung(5, "Caf\xE9 ")}, {1, Sung(5, "\x93ok\x94")}, {0, kNote}})}),
                   {"0 /Caf\xC3\xA9 ", "1 \xE2\x80\x9Cok\xE2\x80\x9D"}},
        // A character split over two pieces is still UTF-8 as a whole.
        LyricsCase{"Utf8SplitAcrossPieces",
                   Smf(0, 768, {Track({{0, Sung(5, "Gr\xC3")}, {1, Sung(5, "\xBC\xC3\x9F")}, {0, kNote}})}),
                   {"0 /Gr\xC3", "1 \xBC\xC3\x9F"}}),
    CaseName());

// A song's name and its words are read by one decoder: the same bytes are
// the same text in the title and in the lyrics window.
TEST(SongText, TheSameBytesReadTheSameAsTitleAndAsWords) {
  struct Case {
    const char* what;
    std::string bytes;
    std::string text;
  };
  const Case cases[] = {
      {"UTF-8", "Caf\xC3\xA9", "Caf\xC3\xA9"},
      {"Windows-1252 quotes and euro", "\x93\x80 5\x94", "\xE2\x80\x9C\xE2\x82\xAC 5\xE2\x80\x9D"},
      {"the unassigned bytes", "\x81\x8D\x8F\x90\x9D", "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D"},
      {"Latin-1 letters", "citt\xE0", "citt\xC3\xA0"},
      {"overlong", "a\xC0\xAF", "a\xC3\x80\xC2\xAF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Song song =
        MustRead(Smf(0, 768, {Track({{0, Sung(3, c.bytes)}, {0, Sung(5, c.bytes)}, {0, kNote}})}));
    const std::vector<LyricSyllable> words = SongLyrics(song);
    ASSERT_EQ(words.size(), 1u);
    EXPECT_EQ(words[0].Text, c.text);
    EXPECT_EQ(SongTitle(song), c.text);
  }
}

// A song's title, words and markers are judged together: a title of a few
// letters takes the encoding its words show.
TEST(SongText, TheTitleAndTheWordsShareTheSongsEncoding) {
  struct Case {
    const char* charset;
    std::string title;
    Strings words;
  };
  const Case cases[] = {
      {"SHIFT_JIS", "さくら", {"さくら さくら ", "やよいの そらは ", "みわたす かぎり"}},
      {"GBK", "茉莉花", {"好一朵美丽的茉莉花 ", "芬芳美丽满枝桠 ", "又香又白人人夸"}},
      {"EUC-KR", "아리랑", {"아리랑 아리랑 ", "아라리요 ", "아리랑 고개로 넘어간다"}},
      {"WINDOWS-1251", "Катюша", {"Расцветали яблони и груши, ", "поплыли туманы над рекой"}},
      {"WINDOWS-1252", "Für Elise", {"Schöne Grüße ", "aus München"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.charset);
    // The title, then one word every 96 ticks, then a note so that the
    // song holds music.
    Bytes body = TrackBody({{0, Sung(3, Encoded(c.charset, c.title))}, {0, Sung(6, "Intro")}}, false);
    for (const std::string& word : c.words) {
      Append(body, VarLen(96));
      Append(body, Sung(5, Encoded(c.charset, word)));
    }
    Append(body, TrackBody({{0, kNote}}));
    const Song song = MustRead(Smf(0, 768, {Chunk("MTrk", body)}));
    EXPECT_EQ(SongTitle(song), c.title);
    Strings sung;
    for (const LyricSyllable& s : SongLyrics(song)) {
      sung.push_back(s.Text);
    }
    EXPECT_EQ(sung, c.words);
  }
}

TEST(LyricText, JoinsLinesAndParagraphs) {
  const std::vector<LyricSyllable> words{{0, "Twin", true, false},
                                         {1, "kle", false, false},
                                         {2, "How", true, false},
                                         {3, "I", false, false},
                                         {4, "Up", true, true}};
  EXPECT_EQ(LyricText(words), "Twinkle\nHowI\n\nUp");
  const std::vector<LyricLine> lines = LyricLines(words);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1].First, 2u);
  EXPECT_EQ(lines[1].Count, 2u);
  EXPECT_FALSE(lines[1].NewParagraph);
  EXPECT_TRUE(lines[2].NewParagraph);
  EXPECT_EQ(LyricText({}), "");
}

}  // namespace
}  // namespace tw::test
