// Ports without an ALSA sequencer, the SoundFont search, the loader, and the
// WAV export.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "MusicTestSupport.h"
#include "common/Error.h"
#include "platform/music/SoundFontPath.h"
#include "platform/music/WavFile.h"
#include "support/ScopedEnv.h"

namespace tw::test {
namespace {

// Runs only where no ALSA sequencer device exists, so the synthesizer is the one port.
TEST(Ports, WithoutASequencerOnlyTheSynthesizerQuietly) {
  if (::access("/dev/snd/seq", F_OK) == 0) {
    GTEST_SKIP() << "this machine has an ALSA sequencer";
  }
  OfflineRig rig;
  ::testing::internal::CaptureStderr();
  auto performance = rig.root->DirectMusicPerformanceCreate();
  performance->Init(0);
  const std::int32_t count = performance->GetPortCount();
  // The name is read only when a port exists, so a count of 0 fails on the count rather than by
  // throwing here.
  const std::string name = count >= 1 ? performance->GetPortName(1) : "";
  // Port -1 is accepted without error, and the captured stderr must stay empty.
  performance->SetPort(-1, 1);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(count, 1);
  EXPECT_EQ(name, "Microsoft Synthesizer");
  // Ports are numbered from 1 and only port 1 exists, so 0, 2 and -2 must all throw.
  for (const std::int32_t bad : {0, 2, -2}) {
    EXPECT_THROW(performance->GetPortName(bad), Error) << bad;
    EXPECT_THROW(performance->SetPort(bad, 1), Error) << bad;
  }
}

TEST(SoundFont, NoneFoundNamesThePathsTriedAndThePackage) {
  TempFolder folder;
  const std::string missing = folder.Path() + "/none.sf2";
  // The environment variable replaces the search, so it is the only candidate.
  ScopedEnv env("TUNEWHEEL_SOUNDFONT", missing);
  EXPECT_EQ(SoundFontCandidates(), std::vector<std::string>{missing});
  // The same error reaches the user when a song starts.
  auto host = CreateOfflineSynth("");
  auto root = CreateDirectX7(host);
  auto performance = root->DirectMusicPerformanceCreate();
  performance->Init(0);
  auto segment = root->DirectMusicLoaderCreate()->LoadSegment(
      folder.Write("a.mid", MakeSmf({NoteOn(0, 0, 60), NoteOff(100, 0, 60)})));
  try {
    performance->PlaySegment(segment, 0, 0);
    FAIL() << "played without a SoundFont";
  } catch (const Error& e) {
    EXPECT_NE(e.Description().find(missing), std::string::npos) << e.Description();
    EXPECT_NE(e.Description().find("timgm6mb-soundfont"), std::string::npos) << e.Description();
  }
}

TEST(SoundFont, WithoutAChoiceTheUsualFoldersInOrder) {
  // An empty value counts as no choice, which brings back the six usual paths.
  ScopedEnv env("TUNEWHEEL_SOUNDFONT", "");
  const std::vector<std::string> paths = SoundFontCandidates();
  ASSERT_EQ(paths.size(), 6u);
  EXPECT_EQ(paths.front(), "/usr/share/sounds/sf2/default-GM.sf2");
  EXPECT_EQ(paths.back(), "/usr/share/sounds/sf2/TimGM6mb.sf3");
  // The test expects the first candidate to exist on the machine that runs it.
  EXPECT_EQ(FindSoundFont(), "/usr/share/sounds/sf2/default-GM.sf2");
}

TEST(Loader, ReadsAfreshAndRefusesWhatIsNoMusic) {
  TempFolder folder;
  auto loader = CreateDirectX7(CreateOfflineSynth(kTestSoundFont))->DirectMusicLoaderCreate();
  const std::string path = folder.Write("song.mid", MakeSmf({NoteOn(0, 0, 60), NoteOff(768, 0, 60)}));
  // With endTick 0 the track ends at its last event, so the length is 768.
  EXPECT_EQ(loader->LoadSegment(path)->GetLength(), 768);
  // Rewriting the same path and loading again must give the new length, so the loader reads the
  // file each time.
  folder.Write("song.mid", MakeSmf({NoteOn(0, 0, 60), NoteOff(1536, 0, 60)}));
  EXPECT_EQ(loader->LoadSegment(path)->GetLength(), 1536);

  try {
    loader->LoadSegment(folder.Path() + "/missing.mid");
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(e.Number(), kErrFileNotFound);
  }
  // Five bytes of text in a .mid file must be refused.
  const std::string text = folder.Write("notes.mid", {'h', 'e', 'l', 'l', 'o'});
  EXPECT_THROW(loader->LoadSegment(text), Error);
}

TEST(Wav, HeaderAndSamples) {
  const std::vector<float> left = {0.5f, 1.5f};
  const std::vector<float> right = {-0.25f, -2.0f};
  const std::vector<std::uint8_t> wav = EncodeWav16(left, right, 44100);
  // A 44-byte header plus two stereo frames of four bytes each.
  ASSERT_EQ(wav.size(), 44u + 8u);
  const auto u32 = [&wav](std::size_t at) {
    return static_cast<std::uint32_t>(wav[at] | (wav[at + 1] << 8) | (wav[at + 2] << 16) |
                                      (wav[at + 3] << 24));
  };
  const auto i16 = [&wav](std::size_t at) { return static_cast<std::int16_t>(wav[at] | (wav[at + 1] << 8)); };
  EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
  // The RIFF size counts the file minus its first 8 bytes: 52 − 8 = 44.
  EXPECT_EQ(u32(4), 44u);
  EXPECT_EQ(std::string(wav.begin() + 8, wav.begin() + 16), "WAVEfmt ");
  EXPECT_EQ(u32(24), 44100u);
  // Byte rate is the sample rate times 4 bytes per stereo 16-bit frame.
  EXPECT_EQ(u32(28), 44100u * 4u);
  EXPECT_EQ(i16(22), 2);   // channels
  EXPECT_EQ(i16(34), 16);  // bits
  EXPECT_EQ(u32(40), 8u);
  // 0.5 * 32767 = 16383.5 goes to the even neighbour; beyond full scale holds there.
  EXPECT_EQ(i16(44), 16384);
  EXPECT_EQ(i16(46), -8192);
  EXPECT_EQ(i16(48), 32767);
  // -2.0 is held at -32767, not -32768, so both directions clip at the same magnitude.
  EXPECT_EQ(i16(50), -32767);
}

TEST(Export, RendersToTheEndAndItsReleaseTail) {
  TempFolder folder;
  // One second of song; a piano note that rings on after its note-off.
  const std::string path = folder.Write("a.mid", MakeSmf({NoteOn(0, 0, 48, 127), NoteOff(1536, 0, 48)}));
  const RenderedAudio audio = RenderSongFile(CreateOfflineSynth(kTestSoundFont), path);
  const double seconds = static_cast<double>(audio.left.size()) / audio.sampleRate;
  EXPECT_GT(seconds, 1.1);
  EXPECT_LT(seconds, 6.0);
  // Just after the note-off at 1.0 s the note must still sound, so the render does not stop at the
  // song's end.
  EXPECT_GT(PeakOf(audio, static_cast<std::size_t>(1.0 * audio.sampleRate),
                   static_cast<std::size_t>(1.05 * audio.sampleRate)),
            1e-3f)
      << "the tail was cut";
  // The last 1000 frames must be near silent, so the render runs until the tail has died away.
  EXPECT_LT(PeakOf(audio, audio.left.size() - 1000), 1e-3f);
}

}  // namespace
}  // namespace tw::test
