// Songs that bring their own instruments: an RMI file's embedded SoundFont
// sounds over the user's SoundFont for that song only, its banks shifted by
// the file's offset; a damaged or unreadable bank is said, and the song plays
// with the user's SoundFont.

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "MusicTestSupport.h"
#include "platform/music/OfflineRender.h"
#include "support/ScopedEnv.h"
#include "support/TestSmf.h"
#include "support/ToneSoundFont.h"

namespace tw::test {
namespace {

// One second of key 69 on bank `bank` (none selected when negative), program 0.
Bytes ToneSong(int bank) {
  std::vector<TestEvent> events;
  if (bank >= 0) {
    events.push_back(Control(0, 0, 0, bank));
  }
  events.push_back(Program(0, 0, 0));
  events.push_back(NoteOn(0, 0, kToneKey));
  events.push_back(NoteOff(1536, 0, kToneKey));
  return MakeSmf(events, 1536);
}

enum class Heard { Tone, Piano };

struct Rendered {
  Heard heard = Heard::Piano;
  double toneOverPiano = 0.0;
  std::vector<std::string> warnings;
};

// The song rendered on the host; which of the two pitches dominates its first second.
Rendered Render(const std::shared_ptr<SynthHost>& host, const std::string& path) {
  Rendered out;
  RenderedAudio audio;
  RenderSongFileTo(
      host, path,
      [&audio](const float* l, const float*, int n) { audio.left.insert(audio.left.end(), l, l + n); }, 0.5,
      0, [&out](const std::string& w) { out.warnings.push_back(w); });
  const auto from = static_cast<std::size_t>(0.2 * kRate);
  const auto to = static_cast<std::size_t>(0.9 * kRate);
  const double tone = ToneEnergy(audio.left, from, to, kToneHz);
  const double piano = ToneEnergy(audio.left, from, to, 440.0);
  out.toneOverPiano = tone / (piano + 1e-30);
  out.heard = tone > piano ? Heard::Tone : Heard::Piano;
  return out;
}

Bytes WithSize(Bytes file, const char* tag, std::uint32_t size) {
  const std::size_t at = SizeFieldOf(file, tag);
  for (int i = 0; i < 4; ++i) {
    file[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(size >> (8 * i));
  }
  return file;
}

Bytes Dls() {
  Bytes bank{'R', 'I', 'F', 'F', 12, 0, 0, 0, 'D', 'L', 'S', ' ', 'c', 'o', 'l', 'h', 0, 0, 0, 0};
  return bank;
}

struct BankCase {
  const char* name;
  Bytes file;
  Heard heard;
  std::string warningStart;  // "" for none
};

void PrintTo(const BankCase& c, std::ostream* os) { *os << c.name; }

class SongBank : public ::testing::TestWithParam<BankCase> {};

TEST_P(SongBank, SoundsOrIsSaidAndLeftOut) {
  const BankCase& c = GetParam();
  TempFolder folder;
  const std::string path = folder.Write("song.rmi", c.file);
  const Rendered r = Render(CreateOfflineSynth(kTestSoundFont), path);
  EXPECT_EQ(r.heard == Heard::Tone, c.heard == Heard::Tone) << "tone/piano energy " << r.toneOverPiano;
  // Clearly one or the other, not a mixture.
  EXPECT_TRUE(r.toneOverPiano > 100.0 || r.toneOverPiano < 0.01) << r.toneOverPiano;
  if (c.warningStart.empty()) {
    EXPECT_TRUE(r.warnings.empty()) << r.warnings.front();
  } else {
    ASSERT_EQ(r.warnings.size(), 1u);
    EXPECT_EQ(r.warnings[0].substr(0, c.warningStart.size()), c.warningStart);
    EXPECT_NE(r.warnings[0].find("il brano suona con il SoundFont consueto"), std::string::npos);
  }
}

const Bytes kFont = ToneSoundFont();

Bytes Cut(Bytes bytes, std::size_t keep) {
  bytes.resize(keep);
  return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    RmiFiles, SongBank,
    ::testing::Values(
        // No offset given is offset 1: the bank's bank 0 is the song's bank 1.
        BankCase{"OwnBankAtTheDefaultOffset", RmiWithBank(ToneSong(1), kFont), Heard::Tone, ""},
        BankCase{"OffsetZeroReplacesTheGeneralMidiBank", RmiWithBank(ToneSong(-1), kFont, 0), Heard::Tone,
                 ""},
        BankCase{"OffsetTwo", RmiWithBank(ToneSong(2), kFont, 2), Heard::Tone, ""},
        // Bank 0 stays the user's SoundFont's under an offset of 1.
        BankCase{"TheGeneralMidiBankStaysBelowTheOffset", RmiWithBank(ToneSong(0), kFont), Heard::Piano, ""},
        BankCase{"NoBankPlaysThePiano", RmiWithBank(ToneSong(1), {}), Heard::Piano, ""},
        BankCase{"Truncated", Cut(RmiWithBank(ToneSong(1), kFont), 2000), Heard::Piano,
                 "Il banco di suoni del brano è incompleto"},
        BankCase{"LyingSampleHeaders", RmiWithBank(ToneSong(1), WithSize(kFont, "shdr", 0x7FFFFFF0u)),
                 Heard::Piano, "Il banco di suoni del brano è danneggiato"},
        BankCase{"LyingSampleData", RmiWithBank(ToneSong(1), WithSize(kFont, "smpl", 0x40000000u)),
                 Heard::Piano, "Il banco di suoni del brano è danneggiato"},
        BankCase{"NoPresets", RmiWithBank(ToneSong(1), WithSize(kFont, "phdr", 0)), Heard::Piano,
                 "Il banco di suoni del brano è danneggiato"},
        // FluidSynth reads DLS when it is built with libinstpatch, as
        // Debian's is; the bank goes to it through a file held in memory.
        BankCase{"Dls", RmiWithBank(ToneSong(1), ToneDls()), Heard::Tone, ""},
        BankCase{"UnreadableDls", RmiWithBank(ToneSong(1), Dls()), Heard::Piano,
                 "Il banco DLS del brano non si può leggere con FluidSynth"}),
    [](const ::testing::TestParamInfo<BankCase>& param) { return std::string(param.param.name); });

// On one synthesizer, as the player plays a list: the bank is the song's own,
// and the next song without one plays with the user's SoundFont alone.
TEST(SongBankStack, TheNextSongPlaysWithTheUsersSoundFontAlone) {
  TempFolder folder;
  const std::string withBank = folder.Write("own.rmi", RmiWithBank(ToneSong(1), kFont));
  const std::string without = folder.Write("plain.mid", ToneSong(1));
  const auto host = CreateOfflineSynth(kTestSoundFont);
  EXPECT_EQ(Render(host, withBank).heard, Heard::Tone);
  EXPECT_EQ(Render(host, without).heard, Heard::Piano);
  EXPECT_EQ(Render(host, withBank).heard, Heard::Tone) << "the bank comes back with its song";
  EXPECT_EQ(Render(host, withBank).heard, Heard::Tone) << "played again, it stays";
}

// The user drops a SoundFont while a song with its own bank plays: the new
// synthesizer takes the song's bank on top before it sounds, and the rest of
// the song keeps its own instruments.
TEST(SongBankStack, ASoundFontChosenWhileTheSongPlaysKeepsTheSongsBankOnTop) {
  TempFolder folder;
  const ScopedEnv config("XDG_CONFIG_HOME", folder.Path());
  std::ifstream in(kTestSoundFont, std::ios::binary);
  const std::string chosen =
      folder.Write("chosen.sf2", Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
  // A note every tenth of a second for a second: the notes after the change
  // start on the new synthesizer.
  std::vector<TestEvent> events{Control(0, 0, 0, 1), Program(0, 0, 0)};
  for (int tick = 0; tick < 1536; tick += 154) {
    events.push_back(NoteOn(tick, 0, kToneKey));
    events.push_back(NoteOff(tick + 140, 0, kToneKey));
  }
  const std::string withBank = folder.Write("own.rmi", RmiWithBank(MakeSmf(events, 1536), kFont));
  const auto host = CreateOfflineSynth(kTestSoundFont);
  RenderedAudio audio;
  bool swapped = false;
  RenderSongFileTo(host, withBank, [&](const float* l, const float*, int n) {
    audio.left.insert(audio.left.end(), l, l + n);
    if (!swapped) {
      // After the first block: the song has started on the first synthesizer.
      swapped = true;
      host->UseSoundFont(chosen);
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      while (host->SoundFontPath() != chosen && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    }
  });
  ASSERT_EQ(host->SoundFontPath(), chosen);
  const auto from = static_cast<std::size_t>(0.2 * kRate);
  const auto to = static_cast<std::size_t>(0.9 * kRate);
  EXPECT_GT(ToneEnergy(audio.left, from, to, kToneHz), ToneEnergy(audio.left, from, to, 440.0))
      << "the song's bank sounds on the new synthesizer";
}

}  // namespace
}  // namespace tw::test
