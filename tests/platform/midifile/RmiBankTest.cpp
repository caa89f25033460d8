#include <gtest/gtest.h>

#include <string>

#include "ReadHelpers.h"
#include "platform/midifile/RmiBank.h"

namespace tw::test {
namespace {

const Bytes kSong = Smf(0, 96, {Track({{0, {0x90, 0x3C, 0x40}}})});

// An embedded RIFF file of the form given, its body the bytes given.
Bytes EmbeddedRiff(const std::string& form, const Bytes& body) {
  Bytes inner(form.begin(), form.end());
  Append(inner, body);
  return RiffChunk("RIFF", inner);
}
Bytes Info(const Bytes& dbnk) {
  Bytes body{'I', 'N', 'F', 'O'};
  Append(body, RiffChunk("INAM", {'x', 0}));
  Append(body, RiffChunk("DBNK", dbnk));
  return RiffChunk("LIST", body);
}

const Bytes kFont = EmbeddedRiff("sfbk", {1, 2, 3, 4, 5, 6});
const Bytes kDls = EmbeddedRiff("DLS ", {9, 9});

struct BankCase {
  const char* name;
  Bytes file;
  bool found;
  RmiBank::Format kind;
  std::int32_t offset;
  bool truncated;
  std::size_t size;  // of the embedded file, header included
};

class Banks : public ::testing::TestWithParam<BankCase> {};

TEST_P(Banks, AreFoundWithTheirOffset) {
  const BankCase& c = GetParam();
  const auto bank = FindRmiBank(c.file);
  ASSERT_EQ(bank.has_value(), c.found);
  if (!bank) {
    return;
  }
  EXPECT_EQ(bank->Kind, c.kind);
  EXPECT_EQ(bank->BankOffset, c.offset);
  EXPECT_EQ(bank->Truncated, c.truncated);
  EXPECT_EQ(bank->Bytes.size(), c.size);
  EXPECT_EQ(std::string(bank->Bytes.begin(), bank->Bytes.begin() + 4), "RIFF");
}

Bytes Cut(Bytes bytes, std::size_t drop) {
  bytes.resize(bytes.size() - drop);
  return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    RmiFiles, Banks,
    ::testing::Values(
        BankCase{"NoBank", Rmi({RiffChunk("data", kSong)}), false, RmiBank::Format::SoundFont, 0, false, 0},
        BankCase{"SoundFontWithoutInfoHasOffsetOne", Rmi({RiffChunk("data", kSong), kFont}), true,
                 RmiBank::Format::SoundFont, 1, false, 18},
        BankCase{"OffsetZero", Rmi({RiffChunk("data", kSong), Info({0, 0}), kFont}), true,
                 RmiBank::Format::SoundFont, 0, false, 18},
        // The INFO list may come after the bank.
        BankCase{"OffsetAfterTheBank", Rmi({RiffChunk("data", kSong), kFont, Info({5, 0})}), true,
                 RmiBank::Format::SoundFont, 5, false, 18},
        BankCase{"OffsetNoBankReachesIsNone", Rmi({RiffChunk("data", kSong), Info({0x2C, 0x01}), kFont}),
                 true, RmiBank::Format::SoundFont, 1, false, 18},
        BankCase{"ShortOffsetIsNone", Rmi({RiffChunk("data", kSong), Info({7}), kFont}), true,
                 RmiBank::Format::SoundFont, 1, false, 18},
        BankCase{"Dls", Rmi({RiffChunk("data", kSong), kDls}), true, RmiBank::Format::Dls, 1, false, 14},
        // The bank's size says three bytes more than the file holds.
        BankCase{"Truncated", Cut(Rmi({RiffChunk("data", kSong), kFont}), 3), true,
                 RmiBank::Format::SoundFont, 1, true, 15},
        BankCase{"OtherRiffFormIsNoBank", Rmi({RiffChunk("data", kSong), EmbeddedRiff("WAVE", {1, 2})}),
                 false, RmiBank::Format::SoundFont, 0, false, 0},
        BankCase{"StandardMidiFileHasNone", kSong, false, RmiBank::Format::SoundFont, 0, false, 0}),
    CaseName());

// A chunk size that says more than the whole file, before the bank, ends the
// search without reading past the end.
TEST(RmiBank, ALyingChunkBeforeTheBankHidesIt) {
  Bytes file = Rmi({RiffChunk("data", kSong), kFont});
  // The data chunk's size, just after "RIFF" size "RMID" "data".
  file[16] = 0xFF;
  file[17] = 0xFF;
  file[18] = 0xFF;
  file[19] = 0x7F;
  EXPECT_FALSE(FindRmiBank(file).has_value());
  EXPECT_FALSE(FindRmiBank(Bytes{'R', 'I', 'F', 'F'}).has_value());
}

}  // namespace
}  // namespace tw::test
