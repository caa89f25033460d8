// The synthesizer's news reaches the window as an error of the notification
// it reads: shown in an information box; one that leaves no sound stops the
// song through the Stop command first.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/Error.h"
#include "tests/app/window/TransportFixture.h"

namespace tw::test {
namespace {

using ::testing::ElementsAre;

struct NoticeCase {
  const char* name;
  int number;
  const char* text;
  const char* stateAfter;
  const char* playingAfter;
};

class SoundNoticeTest : public TransportTest, public ::testing::WithParamInterface<NoticeCase> {};

TEST_P(SoundNoticeTest, IsShownAndANoticeWithoutSoundStopsTheSongFirst) {
  const NoticeCase& c = GetParam();
  MakeList({"a.mid", "b.mid"});
  DoubleClickRow(0);
  ASSERT_EQ(State(), "Playing");
  fake.RaiseOnce("GetNotificationPMSG", [&c] { throw Error(c.number, c.text); });
  std::string stateDuringBox;
  boxes.OnShow = [&](const MsgBoxRequest&) { stateDuringBox = State() + " " + PlayingName(); };
  fake.QueueNotification(kSegmentStarted);
  EXPECT_EQ(fake.DeliverSignals(), 1);
  boxes.OnShow = nullptr;

  EXPECT_THAT(boxes.Texts(), ElementsAre(c.text));
  EXPECT_EQ(boxes.Shown()[0].Style, kVbInformation);
  EXPECT_EQ(stateDuringBox, std::string(c.stateAfter) + " " + c.playingAfter);
  EXPECT_EQ(State(), c.stateAfter);
  EXPECT_EQ(PlayingName(), c.playingAfter);
  EXPECT_EQ(MdlCodice::CurrentIndex, 1) << "the turn moved on";
}

INSTANTIATE_TEST_SUITE_P(
    Transport, SoundNoticeTest,
    ::testing::Values(
        NoticeCase{"AnotherSoundFontPlays", kErrPlatform,
                   "Impossibile caricare il SoundFont /a.sf2: il file è danneggiato. Suona invece il "
                   "SoundFont /b.sf2.",
                   "Playing", "a.mid"},
        NoticeCase{"NoSoundFontLoads", kErrNoSound,
                   "Impossibile caricare il SoundFont /a.sf2: il file è danneggiato. Installare il "
                   "pacchetto timgm6mb-soundfont.",
                   "Stopped", ""}),
    [](const auto& p) { return std::string(p.param.name); });

// A song's own bank refused is a warning under its own title that the song
// plays on through; the notification that came with it is still read, so
// the song's end it carried moves the list on.
TEST_F(TransportTest, ARefusedSongBankIsAWarningAndTheEndBesideItStillActs) {
  MakeList({"a.mid", "b.mid"});
  DoubleClickRow(0);
  ASSERT_EQ(State(), "Playing");
  fake.RaiseOnce("GetNotificationPMSG",
                 [] { throw Error(kErrSongBankRefused, "Banco della musica rifiutato."); });
  ASSERT_TRUE(fake.EndSong());
  EXPECT_EQ(fake.DeliverSignals(), 1);

  ASSERT_EQ(boxes.Shown().size(), 1U);
  EXPECT_EQ(boxes.Shown()[0].Text, "Banco della musica rifiutato.");
  EXPECT_EQ(boxes.Shown()[0].Title, "Attenzione");
  EXPECT_EQ(State(), "Playing");
  EXPECT_EQ(PlayingName(), "b.mid");
  EXPECT_EQ(MdlCodice::CurrentIndex, 2);
}

}  // namespace
}  // namespace tw::test
