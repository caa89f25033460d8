/*
 * Checks the JSON helpers from tools/SongJson.h: string escaping, reals, and the info and error
 * lines written for a song.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/platform/midifile/ReadHelpers.h"
#include "tools/SongJson.h"

namespace tw::test {
namespace {

struct JsonCase {
  std::string text;
  std::string json;
};

class JsonText : public ::testing::TestWithParam<JsonCase> {};

TEST_P(JsonText, IsEscaped) { EXPECT_EQ(JsonString(GetParam().text), GetParam().json); }

INSTANTIATE_TEST_SUITE_P(
    Cases, JsonText,
    ::testing::Values(JsonCase{"plain.mid", "\"plain.mid\""}, JsonCase{"a\"b\\c", "\"a\\\"b\\\\c\""},
                      JsonCase{"tab\there\n", "\"tab\\u0009here\\u000a\""}, JsonCase{"non è", "\"non è\""},
                      JsonCase{"bad\xFFutf8\xC3", "\"bad\xC3\xBFutf8\xC3\x83\""},
                      JsonCase{"overlong\xC0\xAF", "\"overlong\xC3\x80\xC2\xAF\""},
                      JsonCase{"\x93q\\\x94\n", "\"\xE2\x80\x9Cq\\\\\xE2\x80\x9D\\u000a\""}));

// Whole numbers keep a .0 so they read as reals.
TEST(SongJson, RealsStayReal) {
  EXPECT_EQ(JsonReal(120.0), "120.0");
  EXPECT_EQ(JsonReal(2.5), "2.5");
  EXPECT_EQ(JsonReal(0.1), "0.1");
}

TEST(SongJson, InfoLineFollowsTheTempoMap) {
  // 96 ticks a quarter; a quarter at 120 bpm, then 60 bpm from 768: the
  // song ends at 2304, 0.5 s + 2 quarters of 1 s.
  const Song song = MustRead(Smf(
      1, 96, {Track({{0, {0x90, 0x3C, 0x40}}, {96, Tempo(1000000)}}), Track({{288, {0x80, 0x3C, 0x00}}})}));
  // 2304 is the note-off at 288 scaled from 96 to 768 a quarter (times 8); events counts the two
  // notes, not the tempo.
  EXPECT_EQ(SongInfoJson("a.mid", song),
            "{\"file\": \"a.mid\", \"format\": 1, \"tracks\": 2, \"division\": 96, \"events\": 2, "
            "\"first_bpm\": 120.0, "
            "\"tempo_changes\": 1, \"length_ticks\": 2304, \"duration_s\": 2.5, \"warnings\": 0}");
  EXPECT_EQ(SongErrorJson("b.mid", "b.mid non è un file musicale"),
            "{\"file\": \"b.mid\", \"error\": \"b.mid non è un file musicale\"}");
}

}  // namespace
}  // namespace tw::test
