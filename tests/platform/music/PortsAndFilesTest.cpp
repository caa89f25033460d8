// Ports without an ALSA sequencer, the SoundFont search, the loader, and the
// WAV export.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "MusicTestSupport.h"
#include "common/Error.h"
#include "platform/music/SoundFontPath.h"
#include "platform/music/WavFile.h"
#include "support/OrdinaryUser.h"
#include "support/ScopedEnv.h"

namespace tw::test {
namespace {

TEST(Ports, WithoutASequencerOnlyTheSynthesizerQuietly) {
  if (::access("/dev/snd/seq", F_OK) == 0) {
    GTEST_SKIP() << "this machine has an ALSA sequencer";
  }
  OfflineRig rig;
  ::testing::internal::CaptureStderr();
  auto performance = rig.root->DirectMusicPerformanceCreate();
  performance->Init(0);
  const std::int32_t count = performance->GetPortCount();
  const std::string name = count >= 1 ? performance->GetPortName(1) : "";
  performance->SetPort(-1, 1);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(count, 1);
  EXPECT_EQ(name, "Microsoft Synthesizer");
  for (const std::int32_t bad : {0, 2, -2}) {
    EXPECT_THROW(performance->GetPortName(bad), Error) << bad;
    EXPECT_THROW(performance->SetPort(bad, 1), Error) << bad;
  }
}

TEST(SoundFont, NoneFoundNamesThePathsTriedAndThePackage) {
  TempFolder folder;
  const std::string missing = folder.Path() + "/none.sf2";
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
  ScopedEnv env("TUNEWHEEL_SOUNDFONT", "");
  const std::vector<std::string> paths = SoundFontCandidates();
  ASSERT_EQ(paths.size(), 6u);
  EXPECT_EQ(paths.front(), "/usr/share/sounds/sf2/default-GM.sf2");
  EXPECT_EQ(paths.back(), "/usr/share/sounds/sf2/TimGM6mb.sf3");
  EXPECT_EQ(FindSoundFont(), "/usr/share/sounds/sf2/default-GM.sf2");
}

TEST(Loader, ReadsAfreshAndRefusesWhatIsNoMusic) {
  TempFolder folder;
  auto loader = CreateDirectX7(CreateOfflineSynth(kTestSoundFont))->DirectMusicLoaderCreate();
  const std::string path = folder.Write("song.mid", MakeSmf({NoteOn(0, 0, 60), NoteOff(768, 0, 60)}));
  EXPECT_EQ(loader->LoadSegment(path)->GetLength(), 768);
  folder.Write("song.mid", MakeSmf({NoteOn(0, 0, 60), NoteOff(1536, 0, 60)}));
  EXPECT_EQ(loader->LoadSegment(path)->GetLength(), 1536);

  try {
    loader->LoadSegment(folder.Path() + "/missing.mid");
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(e.Number(), kErrFileNotFound);
  }
  const std::string text = folder.Write("notes.mid", {'h', 'e', 'l', 'l', 'o'});
  EXPECT_THROW(loader->LoadSegment(text), Error);
}

TEST(Wav, HeaderAndSamples) {
  const std::vector<float> left = {0.5f, 1.5f};
  const std::vector<float> right = {-0.25f, -2.0f};
  const std::vector<std::uint8_t> wav = EncodeWav16(left, right, 44100);
  ASSERT_EQ(wav.size(), 44u + 8u);
  const auto u32 = [&wav](std::size_t at) {
    return static_cast<std::uint32_t>(wav[at] | (wav[at + 1] << 8) | (wav[at + 2] << 16) |
                                      (wav[at + 3] << 24));
  };
  const auto i16 = [&wav](std::size_t at) { return static_cast<std::int16_t>(wav[at] | (wav[at + 1] << 8)); };
  EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
  EXPECT_EQ(u32(4), 44u);
  EXPECT_EQ(std::string(wav.begin() + 8, wav.begin() + 16), "WAVEfmt ");
  EXPECT_EQ(u32(24), 44100u);
  EXPECT_EQ(u32(28), 44100u * 4u);
  EXPECT_EQ(i16(22), 2);   // channels
  EXPECT_EQ(i16(34), 16);  // bits
  EXPECT_EQ(u32(40), 8u);
  // 0.5 * 32767 = 16383.5 goes to the even neighbour; beyond full scale holds there.
  EXPECT_EQ(i16(44), 16384);
  EXPECT_EQ(i16(46), -8192);
  EXPECT_EQ(i16(48), 32767);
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
  EXPECT_GT(PeakOf(audio, static_cast<std::size_t>(1.0 * audio.sampleRate),
                   static_cast<std::size_t>(1.05 * audio.sampleRate)),
            1e-3f)
      << "the tail was cut";
  EXPECT_LT(PeakOf(audio, audio.left.size() - 1000), 1e-3f);
}

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::uint32_t U32At(const std::string& bytes, std::size_t at) {
  return static_cast<std::uint32_t>(
      static_cast<std::uint8_t>(bytes[at]) | (static_cast<std::uint8_t>(bytes[at + 1]) << 8) |
      (static_cast<std::uint8_t>(bytes[at + 2]) << 16) |
      (static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[at + 3])) << 24));
}

std::uint16_t U16At(const std::string& bytes, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<std::uint8_t>(bytes[at]) |
                                    (static_cast<std::uint8_t>(bytes[at + 1]) << 8));
}

// The file written block by block as the song renders holds exactly the
// rendered samples, with the sizes filled in at the end. The first
// note, at tick 0, sounds from the start.
TEST(Export, TheStreamedWavHoldsTheRenderedSongAndItsSizes) {
  TempFolder folder;
  const std::string song = folder.Write("a.mid", MakeSmf({NoteOn(0, 0, 48, 127), NoteOff(1536, 0, 48)}));
  const std::string out = folder.Path() + "/a.wav";
  WavWriter wav(out, 44100);
  RenderedAudio audio;  // the same blocks, kept in memory
  RenderSongFileTo(CreateOfflineSynth(kTestSoundFont), song, [&](const float* l, const float* r, int n) {
    wav.Write(l, r, static_cast<std::size_t>(n));
    audio.left.insert(audio.left.end(), l, l + n);
    audio.right.insert(audio.right.end(), r, r + n);
  });
  wav.Finish();

  EXPECT_GT(PeakOf(audio, 0, static_cast<std::size_t>(0.05 * audio.sampleRate)), 1e-2f)
      << "the note at tick 0 does not sound at the start";
  const std::vector<std::uint8_t> expected = EncodeWav16(audio.left, audio.right, 44100);
  const std::string bytes = ReadBytes(out);
  ASSERT_EQ(bytes.size(), expected.size());
  EXPECT_TRUE(bytes == std::string(expected.begin(), expected.end())) << "the samples differ";
  EXPECT_EQ(bytes.substr(0, 4), "RIFF");
  EXPECT_EQ(U32At(bytes, 4), bytes.size() - 8);
  EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(U32At(bytes, 16), 16u);
  EXPECT_EQ(U16At(bytes, 20), 1u);  // PCM
  EXPECT_EQ(U16At(bytes, 22), 2u);  // channels
  EXPECT_EQ(U32At(bytes, 24), 44100u);
  EXPECT_EQ(U32At(bytes, 28), 44100u * 4u);
  EXPECT_EQ(U16At(bytes, 32), 4u);   // bytes per frame
  EXPECT_EQ(U16At(bytes, 34), 16u);  // bits
  EXPECT_EQ(bytes.substr(36, 4), "data");
  EXPECT_EQ(U32At(bytes, 40), bytes.size() - 44);
  EXPECT_EQ(wav.Frames(), audio.left.size());
}

// Samples given in pieces of any size, across the writer's blocks, make the
// same file as the whole at once.
TEST(Wav, WrittenInPiecesOfAnySizeTheFileIsTheSame) {
  TempFolder folder;
  constexpr std::size_t kFrames = 40000;  // more than two of the writer's blocks
  std::vector<float> left(kFrames), right(kFrames);
  for (std::size_t i = 0; i < kFrames; ++i) {
    left[i] = std::sin(static_cast<float>(i) * 0.01f);
    right[i] = static_cast<float>(i % 300) / 150.0f - 1.0f;
  }
  const std::vector<std::uint8_t> whole = EncodeWav16(left, right, 22050);
  for (const std::size_t piece : {std::size_t{1}, std::size_t{1000}, std::size_t{16384}, kFrames}) {
    const std::string out = folder.Path() + "/" + std::to_string(piece) + ".wav";
    WavWriter wav(out, 22050);
    for (std::size_t at = 0; at < kFrames; at += piece) {
      wav.Write(left.data() + at, right.data() + at, std::min(piece, kFrames - at));
    }
    wav.Finish();
    const std::string bytes = ReadBytes(out);
    EXPECT_EQ(bytes, std::string(whole.begin(), whole.end())) << "pieces of " << piece;
  }
}

// Whether the output cannot be made or the disk fills up while it is written,
// the error says so and names the file, and no partial file stays behind.
TEST(Wav, AFailedWriteSaysWhyAndLeavesNoFile) {
  TempFolder folder;
  const std::vector<float> second(44100, 0.25f);
  const auto writeOneSecond = [&second](const std::string& path) {
    try {
      WavWriter wav(path, 44100);
      wav.Write(second.data(), second.data(), second.size());
      wav.Finish();
    } catch (const Error& e) {
      return std::make_pair(e.Number(), e.Description());
    }
    return std::make_pair(0, std::string());
  };

  const std::string nowhere = folder.Path() + "/none/out.wav";
  EXPECT_EQ(writeOneSecond(nowhere),
            std::make_pair(kErrPathNotFound, "Impossibile trovare il percorso del file " + nowhere + "."));
  EXPECT_FALSE(std::filesystem::exists(nowhere));

  // A device that is always full; it is no file of ours, so it is not removed.
  EXPECT_EQ(
      writeOneSecond("/dev/full"),
      std::make_pair(kErrDiskFull, std::string("Disco pieno durante la scrittura del file /dev/full.")));
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/full"));

  // A regular file on a disk that fills up: the kernel's file-size limit
  // refuses the write as a full disk would. Set in a child process so that
  // nothing else in this test run feels it.
  const std::string full = folder.Path() + "/full.wav";
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{100000, 100000};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    const bool reported =
        writeOneSecond(full) ==
        std::make_pair(kErrDiskFull, "Disco pieno durante la scrittura del file " + full + ".");
    ::_exit(reported ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the full disk was not reported as such";
  EXPECT_FALSE(std::filesystem::exists(full)) << "the partial file stayed";

  // A folder the user may not write in.
  const std::string locked = folder.Path() + "/locked";
  std::filesystem::create_directory(locked);
  ::chmod(folder.Path().c_str(), 0755);
  ::chmod(locked.c_str(), 0555);
  OrdinaryUser user;
  if (!user.Ready()) {
    GTEST_SKIP()
        << "the superuser cannot act as an ordinary user here, and a read-only folder does not bind it";
  }
  EXPECT_EQ(writeOneSecond(locked + "/out.wav"),
            std::make_pair(kErrPermissionDenied, "Accesso negato al file " + locked + "/out.wav."));
  EXPECT_FALSE(std::filesystem::exists(locked + "/out.wav"));
}

}  // namespace
}  // namespace tw::test
