// The channel state sent before a song that starts in its middle.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "SongEvents.h"
#include "platform/music/Chase.h"

namespace tw {
namespace {

using test::Msg;

Song MakeSong(std::vector<SongEvent> events) {
  Song song;
  song.Events = std::move(events);
  song.Length = song.Events.empty() ? 0 : song.Events.back().Time;
  return song;
}

std::string Text(const Song& song, const SongEvent& e) {
  char buf[16];
  if (e.Kind != SongEventKind::Channel) {
    std::string s = "SYSEX";
    for (std::uint8_t b : song.PayloadOf(e)) {
      std::snprintf(buf, sizeof buf, " %02X", b);
      s += buf;
    }
    return s;
  }
  const std::uint8_t kind = e.Status & 0xF0;
  if (kind == 0xC0 || kind == 0xD0) {
    std::snprintf(buf, sizeof buf, "%02X %02X", e.Status, e.Data1);
  } else {
    std::snprintf(buf, sizeof buf, "%02X %02X %02X", e.Status, e.Data1, e.Data2);
  }
  return buf;
}

// The return to defaults that opens a chase for one channel the song uses:
// all controllers reset, volume 100, pan centred, no reverb or chorus, bank
// 0 and program 0, a pitch-bend range of two semitones, then no parameter
// selected.
std::vector<std::string> Defaults(int channel) {
  static const char* const kMessages[] = {"B%X 79 00", "B%X 07 64", "B%X 0A 40", "B%X 5B 00", "B%X 5D 00",
                                          "B%X 00 00", "B%X 20 00", "C%X 00",    "B%X 65 00", "B%X 64 00",
                                          "B%X 06 02", "B%X 26 00", "B%X 65 7F", "B%X 64 7F"};
  std::vector<std::string> out;
  for (const char* message : kMessages) {
    char text[16];
    std::snprintf(text, sizeof text, message, static_cast<unsigned>(channel));
    out.emplace_back(text);
  }
  return out;
}

// The chase after its return to defaults, which must open it for each of the
// channels named, in that order.
std::vector<std::string> StateOf(const Song& song, std::int32_t start, const std::vector<int>& channels) {
  std::vector<std::string> all;
  for (const SongEvent& e : BuildChase(song, start)) {
    all.push_back(Text(song, e));
  }
  std::vector<std::string> defaults;
  for (const int channel : channels) {
    const std::vector<std::string> one = Defaults(channel);
    defaults.insert(defaults.end(), one.begin(), one.end());
  }
  const std::size_t opening = std::min(all.size(), defaults.size());
  EXPECT_EQ(std::vector<std::string>(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(opening)),
            defaults);
  return {all.begin() + static_cast<std::ptrdiff_t>(opening), all.end()};
}

struct ChaseCase {
  const char* name;
  std::vector<SongEvent> events;
  std::int32_t start;
  std::vector<std::string> expected;
  std::vector<int> channels;  // the channels the song uses
};

class ChaseTable : public ::testing::TestWithParam<ChaseCase> {};

TEST_P(ChaseTable, SendsTheStateAtTheStartPoint) {
  const ChaseCase& c = GetParam();
  EXPECT_EQ(StateOf(MakeSong(c.events), c.start, c.channels), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ChaseTable,
    ::testing::Values(
        ChaseCase{"ProgramKeepsTheBankItWasChosenWith",
                  {Msg(0, 0xB2, 0, 1), Msg(0, 0xB2, 32, 2), Msg(10, 0xC2, 5), Msg(20, 0xB2, 0, 3),
                   Msg(200, 0x92, 60, 1)},
                  100,
                  {"B2 00 01", "B2 20 02", "C2 05", "B2 00 03", "B2 20 02"},
                  {2}},
        ChaseCase{"LastValueBeforeTheStartWins",
                  {Msg(0, 0xB0, 7, 10), Msg(50, 0xB0, 7, 90), Msg(100, 0xB0, 7, 20), Msg(100, 0x90, 60, 1)},
                  100,
                  {"B0 07 5A"},
                  {0}},
        ChaseCase{
            "RegisteredAndNonRegisteredParameters",
            {Msg(0, 0xB0, 101, 0), Msg(0, 0xB0, 100, 0), Msg(0, 0xB0, 6, 12), Msg(1, 0xB0, 99, 1),
             Msg(1, 0xB0, 98, 8), Msg(1, 0xB0, 6, 64), Msg(9, 0x90, 60, 1)},
            5,
            {"B0 65 00", "B0 64 00", "B0 06 0C", "B0 63 01", "B0 62 08", "B0 06 40", "B0 63 01", "B0 62 08"},
            {0}},
        ChaseCase{"BendAndPressureButNoNotes",
                  {Msg(0, 0x93, 60, 100), Msg(10, 0xE3, 0, 80), Msg(20, 0xD3, 48), Msg(30, 0xA3, 60, 5),
                   Msg(90, 0x83, 60, 0)},
                  50,
                  {"E3 00 50", "D3 30"},
                  {3}},
        ChaseCase{"ResetAllControllersKeepsVolume",
                  {Msg(0, 0xB0, 1, 50), Msg(0, 0xB0, 7, 80), Msg(0, 0xE0, 0, 90), Msg(10, 0xB0, 121, 0),
                   Msg(30, 0x90, 60, 1)},
                  20,
                  {"B0 07 50"},
                  {0}},
        ChaseCase{"NothingBeforeTheStart", {Msg(0, 0xC0, 5), Msg(0, 0x90, 60, 1)}, 0, {}, {0}}),
    [](const ::testing::TestParamInfo<ChaseCase>& p) { return std::string(p.param.name); });

TEST(Chase, SysExComesBeforeTheChannelStateAndEveryUsedChannelIsReset) {
  Song song = MakeSong({Msg(0, 0xC1, 7), Msg(5, 0x99, 36, 100), Msg(20, 0x91, 60, 100)});
  const std::vector<std::uint8_t> gmOn = {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
  song.Bytes = gmOn;
  song.Payloads.push_back(SongPayload{0, static_cast<std::uint32_t>(gmOn.size()), 0});
  SongEvent sysex;
  sysex.Time = 2;
  sysex.Kind = SongEventKind::SysEx;  // payload index 0
  song.Events.insert(song.Events.begin() + 1, sysex);

  EXPECT_EQ(ChannelsUsed(song), (1u << 1) | (1u << 9));
  // Channels 1 and 9 go back to their defaults first, in that order; then the
  // SysEx, then the state at the start point.
  EXPECT_EQ(StateOf(song, 10, {1, 9}),
            (std::vector<std::string>{"SYSEX F0 7E 7F 09 01 F7", "B1 00 00", "B1 20 00", "C1 07"}));
}

}  // namespace
}  // namespace tw
