/*
 * Tests a tempo map that turns tick positions into seconds and back across a list of (tick, bpm)
 * points. A map can also take a tempo that holds before its first point and a song end. Before any
 * conversion, construction drops unusable tempos, keeps only the last of several points at one
 * tick, and orders the points by tick. It also drops points at or past the end. The cases imply
 * 768 ticks a beat, so 768 ticks last 0.5 s at 120 bpm.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "common/TempoMap.h"

namespace tw {
namespace {

struct ConversionCase {
  const char* name;
  std::vector<TempoPoint> points;
  double ticks;
  double seconds;
  double bpm;  // in force at ticks
};

class TempoConversion : public ::testing::TestWithParam<ConversionCase> {};

// Each case checks one point on one map in all three directions, so every seconds value must be
// exact enough to invert back to its ticks.
TEST_P(TempoConversion, BothWays) {
  const ConversionCase& c = GetParam();
  const TempoMap map(c.points);
  EXPECT_DOUBLE_EQ(map.TicksToSeconds(c.ticks), c.seconds);
  EXPECT_DOUBLE_EQ(map.SecondsToTicks(c.seconds), c.ticks);
  EXPECT_DOUBLE_EQ(map.BpmAt(c.ticks), c.bpm);
}

INSTANTIATE_TEST_SUITE_P(
    Maps, TempoConversion,
    ::testing::Values(
        ConversionCase{"two_minutes_at_120", {{0, 120.0}}, 184320, 120.0, 120.0},
        ConversionCase{"half_beat_past_a_tie", {{0, 120.0}}, 3840, 2.5, 120.0},
        ConversionCase{"empty_map_is_120", {}, 5376, 3.5, 120.0},
        ConversionCase{"after_a_slower_change", {{0, 120.0}, {768, 60.0}}, 1536, 1.5, 60.0},
        ConversionCase{"before_a_change", {{0, 120.0}, {768, 60.0}}, 384, 0.25, 120.0},
        ConversionCase{"at_the_change", {{0, 100.0}, {768, 300.0}}, 768, 0.6, 300.0},
        ConversionCase{"map_starting_late_is_120_before", {{768, 60.0}}, 1536, 1.5, 60.0},
        ConversionCase{"bad_tempos_ignored",
                       {{0, 120.0}, {768, 0.0}, {768, -5.0}, {900, std::numeric_limits<double>::infinity()}},
                       1536,
                       1.0,
                       120.0},
        ConversionCase{"before_zero_goes_on_at_the_first_tempo", {{0, 60.0}}, -768, -1.0, 60.0}),
    [](const ::testing::TestParamInfo<ConversionCase>& param) { return std::string(param.param.name); });

TEST(TempoMap, SeveralPointsAtOneTimeTheLastWins) {
  // The two points at tick 768 merge into one that keeps 240, so the first 768 ticks at 120 take
  // 0.5 s and the next 768 at 240 take 0.25 s.
  const TempoMap map({{0, 120.0}, {768, 60.0}, {768, 240.0}});
  ASSERT_EQ(map.Points().size(), 2u);
  EXPECT_DOUBLE_EQ(map.BpmAt(768), 240.0);
  EXPECT_DOUBLE_EQ(map.TicksToSeconds(768 + 768), 0.5 + 0.25);
}

// The map as the engine builds it: the tempo measured at load holds before
// the first point.
struct TimingCase {
  const char* what;
  double firstBpm;
  std::vector<TempoPoint> points;
  std::int32_t ticks;
  double seconds;
};

TEST(TempoMap, SecondsFollowEveryTempoChange) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Worked cases: a point at -100 moves to tick 0, so 768 ticks at 60 take 1.0 s and the next 768
  // at 120 take 0.5 s. With unusable tempos skipped, 120 holds until tick 1536 (1.0 s) and 768
  // ticks at 60 follow (1.0 s). With several points at tick 0, the last one, 60, wins and matches
  // firstBpm.
  const TimingCase cases[] = {
      {"one tempo, measured", 120.0, {}, 3840, 2.5},
      {"one tempo, negative time", 120.0, {}, -768, -0.5},
      {"three tempos", 120.0, {{0, 120.0}, {768, 60.0}, {1536, 240.0}}, 2304, 0.5 + 1.0 + 0.25},
      {"inside the second span", 120.0, {{0, 120.0}, {768, 60.0}, {1536, 240.0}}, 1152, 0.5 + 0.5},
      {"before 0 at the first tempo", 120.0, {{0, 60.0}, {768, 120.0}}, -768, -1.0},
      {"last of several at one time", 60.0, {{0, 120.0}, {0, 60.0}, {768, 120.0}}, 1536, 1.0 + 0.5},
      {"unusable tempos skipped",
       120.0,
       {{0, 120.0}, {768, 0.0}, {768, nan}, {768, -5.0}, {1536, 60.0}},
       2304,
       1.0 + 1.0},
      {"negative time counts as 0", 120.0, {{-100, 60.0}, {768, 120.0}}, 1536, 1.0 + 0.5},
      {"measured tempo before a late first point", 120.0, {{768, 60.0}}, 1536, 0.5 + 1.0},
      {"out of order, sorted by time",
       120.0,
       {{1536, 240.0}, {0, 120.0}, {768, 60.0}},
       2304,
       0.5 + 1.0 + 0.25},
  };
  for (const TimingCase& c : cases) {
    const TempoMap map(c.points, c.firstBpm);
    EXPECT_DOUBLE_EQ(map.TicksToSeconds(c.ticks), c.seconds) << c.what;
  }
}

TEST(TempoMap, TicksInvertSecondsAcrossTheChanges) {
  const TempoMap map({{0, 120.0}, {768, 60.0}, {1536, 240.0}, {4000, 97.0}});
  ASSERT_FALSE(map.OneTempo());
  // The positions sit on either side of every change, and past 4000 the 97 bpm tempo gives seconds
  // that are not round; the round trip must come back to within a millionth of a tick.
  for (std::int32_t ticks : {0, 1, 767, 768, 769, 1535, 1536, 2000, 3999, 4000, 4001, 100000}) {
    EXPECT_NEAR(map.SecondsToTicks(map.TicksToSeconds(ticks)), ticks, 1e-6) << ticks;
  }
}

TEST(TempoMap, OneTempoIsRecognisedAfterMergingRepeats) {
  EXPECT_TRUE(TempoMap({}, 120.0).OneTempo());
  // At tick 0 the later 120 replaces 100, and the point at 900 only repeats 120, so one tempo
  // remains.
  EXPECT_TRUE(TempoMap({{0, 100.0}, {0, 120.0}, {900, 120.0}}, 120.0).OneTempo());
  EXPECT_TRUE(TempoMap({{900, 120.0}}, 120.0).OneTempo());
  EXPECT_FALSE(TempoMap({{0, 120.0}, {900, 121.0}}, 120.0).OneTempo());
  // The single late point differs from the 120 that holds before it, which leaves two tempos.
  EXPECT_FALSE(TempoMap({{900, 100.0}}, 120.0).OneTempo());
}

// A point at or after the song's last tick changes nothing that plays: the
// song keeps its one tempo, and with it the exact one-tempo timing.
struct EndCase {
  const char* what;
  std::vector<TempoPoint> points;
  std::int32_t end;
  bool oneTempo;
  std::size_t pointsLeft;
};

TEST(TempoMap, PointsAtOrBeyondTheSongsEndDoNotCount) {
  // With an end of 25, a point at tick 25 is dropped and 1 point is left, while a point at tick 24
  // still plays and is kept.
  const EndCase cases[] = {
      {"a point at the end", {{0, 120.0}, {25, 60.0}}, 25, true, 1},
      {"a point beyond the end", {{0, 120.0}, {90, 60.0}}, 65, true, 1},
      {"several at and beyond the end", {{0, 120.0}, {65, 60.0}, {70, 90.0}}, 65, true, 1},
      {"a point one tick before the end", {{0, 120.0}, {24, 60.0}}, 25, false, 2},
      {"a change inside, another at the end", {{0, 120.0}, {10, 60.0}, {25, 240.0}}, 25, false, 2},
      {"no end given", {{0, 120.0}, {25, 60.0}}, TempoMap::kNoEnd, false, 2},
  };
  for (const EndCase& c : cases) {
    const TempoMap map(c.points, 120.0, c.end);
    EXPECT_EQ(map.OneTempo(), c.oneTempo) << c.what;
    EXPECT_EQ(map.Points().size(), c.pointsLeft) << c.what;
    // Up to the end the song's time is as it was with the points counted.
    EXPECT_DOUBLE_EQ(map.TicksToSeconds(c.end == TempoMap::kNoEnd ? 25 : c.end),
                     TempoMap(c.points).TicksToSeconds(c.end == TempoMap::kNoEnd ? 25 : c.end))
        << c.what;
  }
}

TEST(TempoMap, NextChangeIsTheFirstPointAfterTheTime) {
  const TempoMap map({{0, 120.0}, {768, 60.0}, {1536, 240.0}});
  // Before the first point, the first point itself counts as the next change; after that only a
  // point strictly later than the time counts, so 768.0 yields 1536.
  EXPECT_EQ(map.NextChangeAfter(-5.0), 0);  // the map's first tempo starts there
  EXPECT_EQ(map.NextChangeAfter(0.0), 768);
  EXPECT_EQ(map.NextChangeAfter(767.5), 768);
  EXPECT_EQ(map.NextChangeAfter(768.0), 1536);
  // Nothing lies after the last point, and a default-built map has no points at all.
  EXPECT_EQ(map.NextChangeAfter(1536.0), std::nullopt);
  EXPECT_EQ(TempoMap().NextChangeAfter(0.0), std::nullopt);
}

}  // namespace
}  // namespace tw
