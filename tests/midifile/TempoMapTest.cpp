/*
 * Runs TempoMap through a parameterised table in which each case converts ticks to seconds,
 * converts back, and reads the tempo in force. One more test covers points that share a tick. The
 * cases imply 768 ticks per quarter note and 120 bpm for an empty map or before a late first
 * point. They also imply that zero, negative and infinite tempos are ignored.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "ReadHelpers.h"
#include "platform/music/TempoMap.h"

namespace tw::test {
namespace {

struct ConversionCase {
  const char* name;
  std::vector<TempoPoint> points;
  double ticks;
  double seconds;
  double bpm;  // in force at ticks
};

class TempoConversion : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(TempoConversion, BothWays) {
  const ConversionCase& c = GetParam();
  const TempoMap map(c.points);
  EXPECT_DOUBLE_EQ(map.TicksToSeconds(c.ticks), c.seconds);
  EXPECT_DOUBLE_EQ(map.SecondsToTicks(c.seconds), c.ticks);
  EXPECT_DOUBLE_EQ(map.BpmAt(c.ticks), c.bpm);
}

// two_minutes_at_120: 184320 / 768 = 240 beats of 0.5 s, which is 120 s. at_the_change: 768 ticks
// at 100 bpm take 0.6 s, and BpmAt at the change itself already reads 300.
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
    CaseName());

TEST(TempoMap, SeveralPointsAtOneTimeTheLastWins) {
  const TempoMap map({{0, 120.0}, {768, 60.0}, {768, 240.0}});
  // Two points remain, not three, so the 60 at tick 768 is replaced rather than kept. 768 ticks at
  // 120 bpm (0.5 s) then 768 ticks at 240 bpm (0.25 s) give the expected time.
  ASSERT_EQ(map.Points().size(), 2u);
  EXPECT_DOUBLE_EQ(map.BpmAt(768), 240.0);
  EXPECT_DOUBLE_EQ(map.TicksToSeconds(768 + 768), 0.5 + 0.25);
}

}  // namespace
}  // namespace tw::test
