// A SoundFont dropped on the window becomes the synthesizer's sound instead
// of an entry of the play list.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QTest>
#include <QUrl>

#include "tests/app/desktop/DesktopFixture.h"

namespace tw::test {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Not;

class SoundFontDrops : public DesktopTest {};

TEST_F(SoundFontDrops, ASoundFontGoesToTheSynthesizerAndTheSongsToTheList) {
  const std::string a = RealSong("a.mid");
  // Known by the name, in any letter case; the platform judges the content.
  const std::string sf2 = RealFile("Mio.SF2", "RIFF");
  const std::string sf3 = RealFile("altro.sf3", "RIFF");
  Drop({Local(sf2), Local(a), Local(sf3)});
  EXPECT_THAT(Rows(), ElementsAre("a.mid"));
  EXPECT_EQ(PlayingName(), "a.mid");
  const std::vector<std::string> calls = fake.Calls();
  EXPECT_THAT(calls, Contains("Dx.UseSoundFont(" + sf2 + ")"));
  EXPECT_THAT(calls, Contains("Dx.UseSoundFont(" + sf3 + ")"));
  EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(SoundFontDrops, ARefusedSoundFontIsShownAndTheSongPlaysOn) {
  const std::string a = RealSong("a.mid");
  Drop({Local(a)});
  ASSERT_EQ(PlayingName(), "a.mid");
  fake.FailOnce("UseSoundFont");
  const std::string sf2 = RealFile("testo.sf2", "hello");
  Drop({Local(sf2)});
  EXPECT_THAT(boxes.Texts(), ElementsAre(FakeMusicPlatform::FailureText("UseSoundFont")));
  EXPECT_THAT(Rows(), ElementsAre("a.mid"));
  EXPECT_EQ(State(), "Playing");
  EXPECT_EQ(PlayingName(), "a.mid");
  // A missing SoundFont never reaches the synthesizer.
  fake.ClearCalls();
  Drop({Local(sf2 + ".gone.sf2")});
  EXPECT_THAT(fake.Calls(), Not(Contains(::testing::HasSubstr("UseSoundFont"))));
  EXPECT_EQ(boxes.Shown().size(), 2u);
}

}  // namespace
}  // namespace tw::test
