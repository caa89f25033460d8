// What a start point plays: the song's first tick from the beginning (the
// engine starts every song at point 1), and elsewhere the notes that begin at
// the point but none begun before it.

#include <gtest/gtest.h>

#include "MusicTestSupport.h"
#include "engine/MdlDirectX7.h"

namespace tw::test {
namespace {

constexpr int kOrgan = 19;  // sustains until its note-off

// A chord at tick 0 (channel 1), a note held from 384 to 1536 (channel 2)
// and a note that begins at 1152 (channel 3); every note an organ's.
std::vector<TestEvent> ChordSong() {
  return {Program(0, 0, kOrgan), Program(0, 1, kOrgan),   Program(0, 2, kOrgan), NoteOn(0, 0, 60, 127),
          NoteOn(0, 0, 64, 127), NoteOn(0, 0, 67, 127),   NoteOff(768, 0, 60),   NoteOff(768, 0, 64),
          NoteOff(768, 0, 67),   NoteOn(384, 1, 48, 127), NoteOff(1536, 1, 48),  NoteOn(1152, 2, 72, 127),
          NoteOff(1536, 2, 72)};
}

struct StartCase {
  const char* name;
  std::int32_t point;
  bool soundsAtOnce;  // within the first 40 ms of the start
};
void PrintTo(const StartCase& c, std::ostream* os) { *os << c.name; }

class StartPoint : public ::testing::TestWithParam<StartCase> {};

TEST_P(StartPoint, SoundsAtOnceOnlyWhenANoteBeginsThere) {
  const StartCase& c = GetParam();
  OfflineRig rig;
  rig.Play(rig.Load(ChordSong()), c.point);
  rig.RenderTo(1.2);
  const float atOnce = rig.Peak(0.0, 0.04);
  if (c.soundsAtOnce) {
    EXPECT_GT(atOnce, 0.01f);
  } else {
    EXPECT_LT(atOnce, 1e-5f);
    // The song itself goes on: the next note that begins after the point sounds.
    EXPECT_GT(rig.Peak(0.04, 1.2), 0.01f);
  }
}

INSTANTIATE_TEST_SUITE_P(Points, StartPoint,
                         ::testing::Values(StartCase{"ZeroPlaysTheFirstTick", 0, true},
                                           StartCase{"OneIsStillTheBeginning", 1, true},
                                           StartCase{"TwoStrikesNothingBegunBefore", 2, false},
                                           StartCase{"InsideAHeldNoteStrikesNothing", 800, false},
                                           StartCase{"ExactlyAtANoteStrikesIt", 1152, true}),
                         [](const auto& p) { return std::string(p.param.name); });

// The engine's own start, over the real platform: PlaySong turns point 0
// into 1, and the chord at tick 0 is heard all the same.
TEST(StartPointThroughTheEngine, PlaySongSoundsTheChordAtTickZero) {
  TempFolder folder;
  const auto host = CreateOfflineSynth(kTestSoundFont, kRate);
  MdlDirectX7::ResetForTests();
  MdlDirectX7::SetDirectXFactory([host] { return CreateDirectX7(host); });
  MdlDirectX7::InitPerformance();
  MdlDirectX7::LoadSong(folder.Write("chord.mid", MakeSmf(ChordSong(), 3072)));
  MdlDirectX7::SetVolume(100);
  MdlDirectX7::PlaySong();
  EXPECT_EQ(MdlDirectX7::StartOffset(), 1);
  const RenderedAudio first = RenderUntil(
      *host, static_cast<std::int64_t>(0.04 * kRate), [](const RenderedAudio&) { return false; }, 64);
  EXPECT_GT(PeakOf(first), 0.01f) << "the chord at tick 0 is silent";
  EXPECT_EQ(MdlDirectX7::GetPosition(), 0);
  MdlDirectX7::StopSong();
  MdlDirectX7::ResetForTests();
}

}  // namespace
}  // namespace tw::test
