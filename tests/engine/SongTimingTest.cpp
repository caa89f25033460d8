/*
 * Checks SongTiming's conversion from ticks to seconds against a table of tempo maps. It also
 * checks that Ticks undoes Seconds, that repeated equal tempos reduce to one tempo, and that a
 * zero tempo raises a division-by-zero Error. The worked values imply 768 ticks to a quarter note:
 * 3840 ticks at 120 bpm are 5 beats of 0.5 s, which is 2.5 s.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "common/Error.h"
#include "engine/SongTiming.h"

namespace tw {
namespace {

// One row of the table: measured is the tempo given beside the points, and seconds is the time
// expected at ticks.
struct TimingCase {
  const char* what;
  double measured;
  std::vector<TempoPoint> points;
  std::int32_t ticks;
  double seconds;
};

TEST(SongTiming, SecondsFollowEveryTempoChange) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Trace of "unusable tempos skipped": the zero, NaN and negative tempos at 768 are ignored, so
  // 120 bpm holds for 1536 ticks (1.0 s) and 60 bpm then gives 1.0 s more. In "negative time
  // counts as 0", the point at -100 acts from tick 0.
  const TimingCase cases[] = {
      {"one tempo, measured", 120.0, {}, 3840, 2.5},
      {"one tempo, negative time", 120.0, {}, -768, -0.5},
      {"three tempos", 120.0, {{0, 120.0}, {768, 60.0}, {1536, 240.0}}, 2304, 0.5 + 1.0 + 0.25},
      {"inside the second span", 120.0, {{0, 120.0}, {768, 60.0}, {1536, 240.0}}, 1152, 0.5 + 0.5},
      {"before 0 at the first tempo", 120.0, {{0, 60.0}, {768, 120.0}}, -768, -1.0},
      {"last of several at one time", 60.0, {{0, 120.0}, {0, 60.0}, {768, 120.0}}, 1536, 1.0 + 0.5},
      {"unusable tempos skipped", 120.0, {{0, 120.0}, {768, 0.0}, {768, nan}, {768, -5.0}, {1536, 60.0}}, 2304, 1.0 + 1.0},
      {"negative time counts as 0", 120.0, {{-100, 60.0}, {768, 120.0}}, 1536, 1.0 + 0.5},
      {"measured tempo before a late first point", 120.0, {{768, 60.0}}, 1536, 0.5 + 1.0},
  };
  for (const TimingCase& c : cases) {
    const SongTiming timing(c.measured, c.points);
    EXPECT_DOUBLE_EQ(timing.Seconds(c.ticks), c.seconds) << c.what;
  }
}

TEST(SongTiming, TicksInvertSecondsAcrossTheChanges) {
  // The 97 bpm span and ticks up to 100000 make the round trip cross a tempo that does not divide
  // the tick count evenly.
  const SongTiming timing(120.0, {{0, 120.0}, {768, 60.0}, {1536, 240.0}, {4000, 97.0}});
  ASSERT_FALSE(timing.OneTempo());
  for (std::int32_t ticks : {0, 1, 767, 768, 769, 1535, 1536, 2000, 3999, 4000, 4001, 100000}) {
    EXPECT_NEAR(timing.Ticks(timing.Seconds(ticks)), ticks, 1e-6) << ticks;
  }
}

TEST(SongTiming, OneTempoIsRecognisedAfterMergingRepeats) {
  EXPECT_TRUE(SongTiming(120.0, {}).OneTempo());
  // The two points at tick 0 keep the last one, 120. The 120 at tick 900 repeats it, so only one
  // tempo is left.
  EXPECT_TRUE(SongTiming(120.0, {{0, 100.0}, {0, 120.0}, {900, 120.0}}).OneTempo());
  EXPECT_FALSE(SongTiming(120.0, {{0, 120.0}, {900, 121.0}}).OneTempo());
}

TEST(SongTiming, ZeroTempoRaisesDivisionByZero) {
  const SongTiming timing(0.0, {});
  try {
    timing.Seconds(768);
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.Number(), kErrDivisionByZero);
  }
}

}  // namespace
}  // namespace tw
