/*
 * Checks numeric helpers that follow Basic-style rules, each called directly with fixed values:
 * rounding to integers with ties to the even neighbour, 16- and 32-bit arithmetic that raises an
 * Error numbered kErrOverflow instead of wrapping, division that truncates, booleans as -1 and 0,
 * hour-minute-second text, and the 15-to-1 mapping between twips and pixels.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "common/Error.h"
#include "common/Numeric.h"
#include "common/TimeText.h"
#include "common/Twips.h"

namespace tw {
namespace {

struct RoundCase {
  double value;
  std::int32_t expected;
};

TEST(Rounding, TiesGoToTheEvenNeighbour) {
  const RoundCase cases[] = {
      {2.5, 2},    {3.5, 4},    {-2.5, -2}, {-3.5, -4}, {0.5, 0},         {1.5, 2},
      {2.4999, 2}, {2.5001, 3}, {-0.5, 0},  {7.0, 7},   {32767.5, 32768}, {-1e-300, 0},
  };
  for (const RoundCase& c : cases) {
    EXPECT_EQ(CLng(c.value), c.expected) << c.value;
  }
}

TEST(Rounding, OutOfRangeRaisesOverflow) {
  // Each value rounds outside the 16-bit range: 32767.5 ties to the even 32768 and -32768.6 goes
  // to -32769, while NaN has no integer at all and also raises overflow.
  const double tooBig16[] = {32767.5, -32768.6, 1e10, std::numeric_limits<double>::quiet_NaN()};
  for (double v : tooBig16) {
    try {
      CInt(v);
      ADD_FAILURE() << "no error for " << v;
    } catch (const Error& e) {
      EXPECT_EQ(e.Number(), kErrOverflow) << v;
    }
  }
  // Ties at the edges stay inside the range: 32766.5 goes to the even 32766, and -32768.4 rounds
  // to -32768.
  EXPECT_EQ(CInt(32766.5), 32766);
  EXPECT_EQ(CInt(-32768.4), -32768);
  // 2147483647.5 ties to the even 2147483648, which is one past the 32-bit maximum.
  EXPECT_THROW(CLng(2147483647.5), Error);
  EXPECT_EQ(CLng(-2147483648.0), std::numeric_limits<std::int32_t>::min());
}

TEST(IntegerDivision, DropsTheRemainderTowardsZero) {
  EXPECT_EQ(IntDiv(7, 2), 3);
  EXPECT_EQ(IntDiv(-7, 2), -3);
  EXPECT_EQ(IntDiv(7, -2), -3);
  EXPECT_THROW(IntDiv(1, 0), Error);
  // The true quotient, 2147483648, has no 32-bit form, so it raises an error just as division by
  // zero does.
  EXPECT_THROW(IntDiv(std::numeric_limits<std::int32_t>::min(), -1), Error);
}

TEST(SixteenBitArithmetic, RaisesInsteadOfWrapping) {
  EXPECT_EQ(Add16(32766, 1), 32767);
  EXPECT_EQ(Mul16(255, 35), 8925);
  EXPECT_EQ(Sub16(Mul16(100, 35), 2500), 1000);
  try {
    Add16(32767, 1);
    ADD_FAILURE();
  } catch (const Error& e) {
    EXPECT_EQ(e.Number(), kErrOverflow);
    EXPECT_FALSE(e.Description().empty());
  }
  EXPECT_THROW(Sub16(-32768, 1), Error);
  EXPECT_THROW(Mul16(256, 128), Error);
  EXPECT_THROW(Add32(std::numeric_limits<std::int32_t>::max(), 1), Error);
}

TEST(Booleans, AreMinusOneAndZero) {
  EXPECT_EQ(ToVbBool(true), -1);
  EXPECT_EQ(ToVbBool(false), 0);
}

TEST(TimeText, HoursMinutesSecondsWithoutLeadingZeros) {
  const struct {
    std::int32_t seconds;
    const char* text;
  } cases[] = {{0, "0:0:0"},    {59, "0:0:59"},  {187, "0:3:7"},
               {3600, "1:0:0"}, {3725, "1:2:5"}, {70, "0:1:10"}};
  // For example, 187 seconds is 3 minutes and 7 seconds, shown as 0:3:7 with no padding.
  for (const auto& c : cases) {
    EXPECT_EQ(FormatHms(c.seconds), c.text) << c.seconds;
  }
}

TEST(Twips, MapToPixelsAtFifteenToOne) {
  // At 15 twips a pixel, 60 twips give 4 pixels and 7 twips round down to 0.
  TwipsRect r{7, 60, 8370, 3960};
  EXPECT_EQ(r.PixelLeft(), 0);
  EXPECT_EQ(r.PixelTop(), 4);
  EXPECT_EQ(TwipsToPixels(8370), 558);
  EXPECT_EQ(TwipsToPixels(3960), 264);
  // Edges are rounded, so two controls that meet in twips meet in pixels.
  TwipsRect a{0, 0, 22, 10};
  TwipsRect b{22, 0, 30, 10};
  // 22 twips is 1.47 pixels, so a's right edge and b's left edge both land on pixel 1.
  EXPECT_EQ(a.PixelLeft() + a.PixelWidth(), b.PixelLeft());
  EXPECT_FLOAT_EQ(PixelsToTwips(3), 45.0F);
}

}  // namespace
}  // namespace tw
