// The command line's SoundFont option, taken out of the song names.

#include <gtest/gtest.h>

#include "app/desktop/SoundFontOption.h"

namespace tw::test {
namespace {

// Each table row traces one command line: a value follows the option or comes after "=", the last
// option wins and every option is removed, an option with no file or an empty one gives none, and
// a longer name such as "--soundfonts" stays as a song.
TEST(SoundFontOption, IsTakenOutOfTheArgumentsAndTheSongsStay) {
  struct Case {
    std::vector<std::string> args;
    std::optional<std::string> soundFont;
    // The arguments left over, in their first order.
    std::vector<std::string> rest;
  };
  const Case cases[] = {
      {{}, std::nullopt, {}},
      {{"a.mid"}, std::nullopt, {"a.mid"}},
      {{"--soundfont", "/f/x.sf2", "a.mid"}, "/f/x.sf2", {"a.mid"}},
      {{"a.mid", "--soundfont", "x.sf2", "b.mid"}, "x.sf2", {"a.mid", "b.mid"}},
      {{"--soundfont=/f/Mio SoundFont.sf2", "a.mid"}, "/f/Mio SoundFont.sf2", {"a.mid"}},
      {{"--soundfont", "one.sf2", "--soundfont=two.sf2"}, "two.sf2", {}},
      {{"a.mid", "--soundfont"}, std::nullopt, {"a.mid"}},  // no file: none
      {{"--soundfont="}, std::nullopt, {}},
      {{"--soundfonts", "a.mid"}, std::nullopt, {"--soundfonts", "a.mid"}},  // not the option
  };
  for (const Case& c : cases) {
    // A copy, because TakeSoundFontOption removes the option from the vector it is given.
    std::vector<std::string> args = c.args;
    EXPECT_EQ(TakeSoundFontOption(args), c.soundFont) << ::testing::PrintToString(c.args);
    EXPECT_EQ(args, c.rest) << ::testing::PrintToString(c.args);
  }
}

}  // namespace
}  // namespace tw::test
