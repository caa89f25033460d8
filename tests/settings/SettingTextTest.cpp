/*
 * Checks the text form of settings values. FormatReal writes a float with a given decimal
 * separator. ParseReal reads such text back, and the separator must match. ParseBoolean accepts
 * numbers or words. LocaleDecimalSeparator supplies the separator of the running locale, so these
 * round trips can use whichever separator the user's locale has.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "common/Numeric.h"
#include "settings/SettingText.h"

namespace tw {
namespace {

TEST(SettingText, RealsAsWritten) {
  struct Case {
    float value;
    const char* separator;
    const char* text;
  };
  // Whole values have no separator, and -0 becomes "0". Up to seven significant digits are written
  // in plain form: 3.14159265 rounds to "3,141593" and 1234567 stays whole. Eight digits switch to
  // a mantissa with a signed two-digit exponent: 12345678 gives "1,234568E+07".
  const std::vector<Case> cases = {
      {1234.0f, ".", "1234"},
      {1234.0f, ",", "1234"},
      {-15.0f, ",", "-15"},
      {0.0f, ",", "0"},
      {-0.0f, ",", "0"},
      {12.5f, ",", "12,5"},
      {12.5f, ".", "12.5"},
      {-0.25f, ",", "-0,25"},
      {1234567.0f, ",", "1234567"},
      {3.14159265f, ",", "3,141593"},
      {12345678.0f, ",", "1,234568E+07"},
      {120000000.0f, ".", "1.2E+08"},
      {1234.5f, "\xd9\xab",
       "1234\xd9\xab"
       "5"},  // a separator of more than one byte
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatReal(c.value, c.separator), c.text) << c.value << " " << c.separator;
  }
}

TEST(SettingText, RealsAsRead) {
  struct Case {
    const char* text;
    const char* separator;
    std::optional<float> value;
  };
  // One leading sign and a bare leading separator are accepted. Spaces, trailing bytes, a dangling
  // exponent and another locale's separator are refused. So are values outside single precision,
  // NaN and infinity. The exponent form loses a digit: "1,234568E+07" reads 12345680.
  const std::vector<Case> cases = {
      {"1234", ",", 1234.0f},
      {"-15", ".", -15.0f},
      {"+7", ".", 7.0f},
      {"12,5", ",", 12.5f},
      {"12.5", ".", 12.5f},
      {",5", ",", 0.5f},
      {"1,234568E+07", ",", 12345680.0f},
      {"1.2e8", ".", 120000000.0f},
      {"12.5", ",", std::nullopt},     // another locale's separator
      {"1.234,5", ",", std::nullopt},  // thousands separators are not written, nor read
      {"", ".", std::nullopt},
      {"-", ".", std::nullopt},
      {".", ".", std::nullopt},
      {"abc", ".", std::nullopt},
      {"12abc", ".", std::nullopt},
      {" 12", ".", std::nullopt},
      {"1E", ".", std::nullopt},
      {"1e50", ".", std::nullopt},  // no single-precision number
      {"nan", ".", std::nullopt},
      {"inf", ".", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseReal(c.text, c.separator), c.value) << c.text << " " << c.separator;
  }
}

TEST(SettingText, RealsComeBackAsWritten) {
  for (const char* separator : {".", ","}) {
    // Every value here has at most seven significant digits, so FormatReal stays in plain form and
    // loses nothing on the way back.
    for (const float value :
         {0.0f, 1.0f, -1.0f, 7.5f, 1440.0f, -9999.0f, 123456.7f, 99999.99f, 1234567.0f, -3000000.0f}) {
      EXPECT_EQ(ParseReal(FormatReal(value, separator), separator), value) << value;
    }
  }
}

TEST(SettingText, Booleans) {
  struct Case {
    const char* text;
    std::optional<std::int16_t> value;
  };
  // Any number converts, and every value other than zero is true. "1e300", which lies beyond
  // single precision, is still true. English and Italian words are accepted in any letter case.
  // Other words and trailing bytes give no value.
  const std::vector<Case> cases = {
      {"-1", kTrue},         {"0", kFalse},           {"1", kTrue},       {"2,5", kTrue},
      {"0,0", kFalse},       {"1e300", kTrue},        {"True", kTrue},    {"FALSE", kFalse},
      {"vero", kTrue},       {"Falso", kFalse},       {"", std::nullopt}, {"yes", std::nullopt},
      {"-1x", std::nullopt}, {"truex", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseBoolean(c.text, ","), c.value) << c.text;
  }
}

TEST(SettingText, TheLocaleGivesASeparator) {
  const std::string separator = LocaleDecimalSeparator();
  ASSERT_FALSE(separator.empty());
  // Whatever separator the locale gives, it must be one ParseReal accepts for 2.5.
  EXPECT_EQ(ParseReal("2" + separator + "5", separator), 2.5f);
}

}  // namespace
}  // namespace tw
