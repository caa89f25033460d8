#include "common/KnobTrack.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tw {
namespace {

// The window's volume track: from 600 to 2400 twips, a knob 180 wide, so its
// left edge travels 1620 twips.
constexpr KnobTrack kVolume{600, 2400, 180};

TEST(KnobTrack, TravelIsTheTrackLessTheKnob) {
  EXPECT_EQ(kVolume.Travel(), 1620);
  EXPECT_EQ((KnobTrack{0, 100, 100}).Travel(), 0);
  EXPECT_EQ((KnobTrack{0, 100, 120}).Travel(), -20);
}

TEST(KnobTrack, FractionAndLeftEdgeGoBothWays) {
  struct Case {
    double left;
    double fraction;
  };
  const Case cases[] = {
      {600, 0.0},
      {2220, 1.0},
      {1410, 0.5},
      {1005, 0.25},
      // Off the track: outside 0 to 1, as the caller's rule decides.
      {438, -0.1},
      {2382, 1.1},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(kVolume.FractionAt(c.left), c.fraction) << c.left;
    EXPECT_DOUBLE_EQ(kVolume.LeftAt(c.fraction), c.left) << c.fraction;
  }
}

TEST(KnobTrack, ATrackNoLongerThanItsKnobHasNoFraction) {
  constexpr KnobTrack flat{0, 100, 100};
  EXPECT_TRUE(std::isnan(flat.FractionAt(0)));
  EXPECT_TRUE(std::isinf(flat.FractionAt(10)));
  EXPECT_EQ(flat.LeftAt(0.7), 0);
}

}  // namespace
}  // namespace tw
