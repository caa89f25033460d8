// tunewheel-render run as users run it: the exported file, and what it says
// and leaves behind when the output cannot be written.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/TestSmf.h"
#include "support/ToneSoundFont.h"
#include "support/ToolRun.h"

namespace tw::test {
namespace {

constexpr const char* kSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";

// Runs the tool through the shell; prefix may set limits first.
ToolRun RunRender(const std::string& prefix, const std::string& in, const std::string& out) {
  const std::string command = prefix + "exec '" + std::string(TW_RENDER_TOOL) + "' --soundfont '" +
                              kSoundFont + "' '" + in + "' '" + out + "' 2>&1";
  return RunTool(command);
}

class TunewheelRender : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "tw-render-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    song_ = folder_ + "/song.mid";
    // Two seconds of a chord.
    const std::vector<std::uint8_t> bytes =
        MakeSmf({NoteOn(0, 0, 60), NoteOn(0, 0, 64), NoteOff(3072, 0, 60), NoteOff(3072, 0, 64)});
    std::ofstream(song_, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::string folder_;
  std::string song_;
};

TEST_F(TunewheelRender, WritesTheWholeSongWithItsSizes) {
  const std::string out = folder_ + "/song.wav";
  const ToolRun run = RunRender("", song_, out);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(run.output, "");
  const auto size = std::filesystem::file_size(out);
  EXPECT_GT(size, 44u + 2u * 44100u * 4u);  // the song and its release tail
  std::ifstream in(out, std::ios::binary);
  char header[44];
  in.read(header, sizeof header);
  const auto u32 = [&header](int at) {
    return static_cast<std::uint32_t>(
        static_cast<std::uint8_t>(header[at]) | (static_cast<std::uint8_t>(header[at + 1]) << 8) |
        (static_cast<std::uint8_t>(header[at + 2]) << 16) |
        (static_cast<std::uint32_t>(static_cast<std::uint8_t>(header[at + 3])) << 24));
  };
  EXPECT_EQ(u32(4), size - 8);
  EXPECT_EQ(u32(40), size - 44);
}

// The master level as the volume knob sets it: -20 dB is a tenth of the
// level; a level that is no number, or none, is a usage error.
TEST_F(TunewheelRender, TheLevelScalesTheSound) {
  const auto peak = [](const std::string& wav) {
    std::ifstream in(wav, std::ios::binary);
    in.seekg(44);
    std::int16_t sample = 0;
    int most = 0;
    while (in.read(reinterpret_cast<char*>(&sample), sizeof sample)) {
      most = std::max(most, std::abs(static_cast<int>(sample)));
    }
    return most;
  };
  const std::string loud = folder_ + "/loud.wav";
  const std::string quiet = folder_ + "/quiet.wav";
  ASSERT_EQ(RunRender("", song_, loud).exitCode, 0);
  const ToolRun run = RunTool("exec '" + std::string(TW_RENDER_TOOL) + "' --soundfont '" + kSoundFont +
                              "' --level -20 '" + song_ + "' '" + quiet + "' 2>&1");
  ASSERT_EQ(run.exitCode, 0) << run.output;
  ASSERT_GT(peak(loud), 1000);
  EXPECT_NEAR(static_cast<double>(peak(quiet)) / peak(loud), 0.1, 0.002);
  for (const char* bad : {"--level loud", "--level 3x", "--level 1e9", "--level"}) {
    const ToolRun refused = RunTool("exec '" + std::string(TW_RENDER_TOOL) + "' " + bad + " '" + song_ +
                                    "' '" + quiet + "' 2>&1");
    EXPECT_EQ(refused.exitCode, 2) << bad;
    EXPECT_EQ(refused.output, "usage: tunewheel-render [--soundfont PATH] [--level DB] IN OUT.wav\n") << bad;
  }
}

// Each failure is said in the program's words, naming the file, and leaves
// no output file behind; the disk filling up midway is the kernel's file-size limit
// (the signal it would send is ignored, as a full disk sends none).
TEST_F(TunewheelRender, AnOutputThatCannotBeWrittenIsSaidAndLeavesNoFile) {
  struct Case {
    const char* what;
    std::string prefix;
    std::string in;
    std::string out;
    std::string message;
  };
  const std::string full = folder_ + "/full.wav";
  const std::string nowhere = folder_ + "/none/song.wav";
  const std::string noSong = folder_ + "/gone.mid";
  const std::string early = folder_ + "/early.wav";
  const Case cases[] = {
      {"disk full midway", "trap '' XFSZ; ulimit -f 64; ", song_, full,
       "tunewheel-render: Disco pieno durante la scrittura del file " + full + ".\n"},
      {"missing folder", "", song_, nowhere,
       "tunewheel-render: Impossibile trovare il percorso del file " + nowhere + ".\n"},
      // The output is made before the song is read; it does not stay.
      {"missing song", "", noSong, early, "tunewheel-render: Impossibile trovare il file " + noSong + ".\n"},
  };
  for (const Case& c : cases) {
    const ToolRun run = RunRender(c.prefix, c.in, c.out);
    EXPECT_EQ(run.exitCode, 1) << c.what;
    EXPECT_EQ(run.output, c.message) << c.what;
    EXPECT_FALSE(std::filesystem::exists(c.out)) << c.what;
  }
}

// The left channel of a 16-bit stereo WAV file the tool wrote, as floats.
std::vector<float> LeftChannel(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<float> left;
  for (std::size_t at = 44; at + 4 <= bytes.size(); at += 4) {
    const auto sample = static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[at]) |
                                                  (static_cast<std::uint8_t>(bytes[at + 1]) << 8));
    left.push_back(static_cast<float>(sample) / 32768.0f);
  }
  return left;
}

// An RMI file's own SoundFont sounds in the export as in the player; a
// damaged one is said on stderr, and the song is exported with the usual
// SoundFont all the same.
TEST_F(TunewheelRender, AnRmiFileSoundsWithItsOwnSoundFont) {
  const Bytes song =
      MakeSmf({Control(0, 0, 0, 1), Program(0, 0, 0), NoteOn(0, 0, kToneKey), NoteOff(1536, 0, kToneKey)});
  Bytes damaged = ToneSoundFont();
  damaged.resize(damaged.size() / 2);  // its size still says the whole
  struct Case {
    const char* name;
    Bytes file;
    bool tone;
    std::string output;
  };
  const Case cases[] = {
      {"own.rmi", RmiWithBank(song, ToneSoundFont()), true, ""},
      {"plain.rmi", RmiWithBank(song, {}), false, ""},
      {"cut.rmi", RmiWithBank(song, damaged), false,
       "tunewheel-render: Il banco di suoni del brano è incompleto: il brano suona con il SoundFont "
       "consueto.\n"},
  };
  for (const Case& c : cases) {
    const std::string in = folder_ + "/" + c.name;
    std::ofstream(in, std::ios::binary)
        .write(reinterpret_cast<const char*>(c.file.data()), static_cast<std::streamsize>(c.file.size()));
    const std::string out = in + ".wav";
    const ToolRun run = RunRender("", in, out);
    ASSERT_EQ(run.exitCode, 0) << c.name << ": " << run.output;
    EXPECT_EQ(run.output, c.output) << c.name;
    const std::vector<float> left = LeftChannel(out);
    const double tone = ToneEnergy(left, 8820, 39690, kToneHz);
    const double piano = ToneEnergy(left, 8820, 39690, 440.0);
    EXPECT_EQ(tone > 100.0 * piano, c.tone) << c.name << ": tone " << tone << ", piano " << piano;
    EXPECT_EQ(piano > 100.0 * tone, !c.tone) << c.name << ": tone " << tone << ", piano " << piano;
  }
}

}  // namespace
}  // namespace tw::test
