#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "app/window/CommandLineName.h"
#include "app/window/FrmPlayer.h"
#include "app/window/LeadingNumber.h"

namespace tw {
namespace {

TEST(CommandLineName, DropsTheEndsOfTheTrimmedText) {
  struct Case {
    std::string commandLine;
    std::optional<std::string> name;
  };
  const Case cases[] = {
      {"\"x.mid\"", "x.mid"},
      {"  \"/a b/y.mid\"  ", "/a b/y.mid"},  // blanks around it go, those inside stay
      {"x.mid", ".mi"},                      // without quotes the ends go all the same
      {"\"\"", ""},                          // an empty name: the Open dialog
      {"ab", ""},
      {"x", std::nullopt},  // one character names no file
      {"   x   ", std::nullopt},
      {"", std::nullopt},
      {"    ", std::nullopt},
      {"\t\"x\"\t", "\"x\""},  // only the space character is trimmed
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CommandLineName(c.commandLine), c.name) << "[" << c.commandLine << "]";
  }
}

TEST(LeadingNumber, ReadsAsFarAsTheNumberGoes) {
  struct Case {
    std::string text;
    double value;
  };
  const Case cases[] = {
      {"2 - B", 2},
      {"12 - Port twelve", 12},
      {"1 2 - x", 12},
      {"  7", 7},
      {"2.5 - half", 2.5},
      {"-3x", -3},
      {"+4", 4},
      {"1e2z", 100},
      {"1.5D1", 15},
      {"2E", 2},
      {"2E-", 2},
      {"Microsoft Synthesizer", 0},
      {"", 0},
      {"-", 0},
      {".5", 0.5},
      {"3..4", 3},
      {"1.2.3", 1.2},
      {"5-6", 5},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(LeadingNumber(c.text), c.value) << "[" << c.text << "]";
  }
  EXPECT_TRUE(std::isinf(LeadingNumber("1e999")));
  EXPECT_EQ(LeadingNumber("1e-999"), 0.0);
}

TEST(FormTitle, WritesTheVersionWithoutLeadingZeros) {
  EXPECT_EQ(FormTitle(1, 0, 15), "Tunewheel 1.0 (15)");
  EXPECT_EQ(FormTitle(2, 10, 0), "Tunewheel 2.10 (0)");
}

}  // namespace
}  // namespace tw
