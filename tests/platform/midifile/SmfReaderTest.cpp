#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "ReadHelpers.h"
#include "platform/midifile/SmfReader.h"
#include "platform/midifile/SongFile.h"
#include "platform/midifile/TrackReader.h"

namespace tw::test {
namespace {

using Strings = std::vector<std::string>;
using Times = std::vector<std::int32_t>;

// ---- Time conversion to 768 ticks a quarter -------------------------------

struct TimeCase {
  const char* name;
  std::uint16_t division;
  std::vector<std::uint32_t> deltas;  // one note-on after each delta
  Times expected;
};

class TimeConversion : public ::testing::TestWithParam<TimeCase> {};

TEST_P(TimeConversion, NoteTimesAreRoundedFromTheAbsoluteFileTime) {
  const TimeCase& c = GetParam();
  Bytes body;
  for (std::uint32_t d : c.deltas) {
    Append(body, VarLen(d));
    Append(body, {0x90, 0x3C, 0x40});
  }
  Append(body, {0x00, 0xFF, 0x2F, 0x00});
  const Song song = MustRead(Smf(0, c.division, {Chunk("MTrk", body)}));
  EXPECT_EQ(NoteOnTimes(song), c.expected);
  EXPECT_EQ(song.Length, c.expected.back());
}

INSTANTIATE_TEST_SUITE_P(
    Divisions, TimeConversion,
    ::testing::Values(
        TimeCase{"quarter_at_96", 96, {96, 48}, {768, 1152}},
        TimeCase{"same_resolution", 768, {12345}, {12345}},
        TimeCase{"up_rounds_to_nearest", 480, {1, 1, 1}, {2, 3, 5}},       // 1.6, 3.2, 4.8
        TimeCase{"halves_go_to_even", 1536, {1, 2, 2}, {0, 2, 2}},         // 0.5, 1.5, 2.5
        TimeCase{"not_accumulated_per_delta", 1536, {1, 1}, {0, 1}},       // 0.5 then 1.0, not 0 + 0
        TimeCase{"odd_division", 7, {1}, {110}},                           // 109.71
        TimeCase{"smpte_25fps_40tpf", 0xE728, {1000, 500}, {1536, 2304}},  // 1000 ticks a second, at 120 bpm
        TimeCase{"smpte_24fps_1tpf", 0xE801, {24}, {1536}},
        TimeCase{"smpte_drop_frame", 0xE301, {30}, {1538}}),  // 30 / 29.97 s = 1537.5 ticks
    CaseName());

struct ScaleCase {
  const char* name;
  std::uint16_t division;
  std::uint64_t num;  // music ticks = file ticks * num / den
  std::uint64_t den;
};

class LargeTimes : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(LargeTimes, AreRoundedExactlyUpToTheLimit) {
  // Deltas of every size, up to the largest a file can hold, until the
  // music time nears its 32-bit limit; each time is checked against exact
  // integer arithmetic, ties to even.
  const ScaleCase& c = GetParam();
  Bytes body;
  std::vector<std::int64_t> expected;
  std::uint64_t ticks = 0;
  // About a hundred steps to the limit, none longer than a delta can be.
  const std::uint64_t longest = std::min<std::uint64_t>(
      0x0FFFFFFF,
      static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()) * c.den / c.num / 50 + 1);
  std::uint32_t delta = 1;
  for (int i = 0; i < 400; ++i) {
    delta = static_cast<std::uint32_t>((delta * 2654435761u) % longest + (i % 3 == 0 ? 0 : 1));
    if (i % 2 == 0) {
      // Land on a whole music tick, where a guess from below would be off by one.
      delta += static_cast<std::uint32_t>((c.den - (ticks + delta) % c.den) % c.den);
    }
    const std::uint64_t next = ticks + delta;
    const std::uint64_t product = next * c.num;
    std::uint64_t q = product / c.den;
    const std::uint64_t twiceRest = 2 * (product % c.den);
    q += (twiceRest > c.den || (twiceRest == c.den && q % 2 == 1)) ? 1 : 0;
    if (q > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) {
      break;
    }
    ticks = next;
    Append(body, VarLen(delta));
    Append(body, Text(0x01, "t"));
    expected.push_back(static_cast<std::int64_t>(q));
  }
  ASSERT_GT(expected.size(), 2u);
  const Song song = MustRead(Smf(0, c.division, {Chunk("MTrk", body)}));
  ASSERT_EQ(song.Events.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    ASSERT_EQ(song.Events[i].Time, expected[i]) << "event " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Divisions, LargeTimes,
    ::testing::Values(ScaleCase{"odd", 7, 768, 7}, ScaleCase{"common", 480, 8, 5},
                      ScaleCase{"highest", 32767, 768, 32767}, ScaleCase{"fine", 1536, 1, 2},
                      ScaleCase{"smpte_drop_frame_fine", 0xE3FF, 1536 * 1001, 30000 * 255},
                      ScaleCase{"smpte_coarse", 0xE801, 1536, 24}),
    CaseName());

// ---- Running status, SysEx, escapes, texts --------------------------------

TEST(SmfReader, RunningStatusSurvivesMetaSysExAndIllegalStatusBytes) {
  const Song song = MustRead(Smf(0, 96,
                                 {Track({
                                     {0, {0x90, 0x3C, 0x40}},
                                     {0, Text(0x01, "x")},
                                     {96, {0x3E, 0x40}},
                                     {0, {0xF0, 0x03, 0x7E, 0x7F, 0xF7}},
                                     {0, {0x40, 0x40}},
                                     {0, {0xF2, 0x7F, 0x7F}},  // song position: illegal in a file
                                     {0, {0x41, 0x40}},
                                     {0, {0xF8}},  // timing clock
                                     {0, {0xC1, 0x05}},
                                     {0, {0x07}},  // running program change, one data byte
                                 })}));
  EXPECT_EQ(ChannelEvents(song), (Strings{"0:90 3C 40", "768:90 3E 40", "768:90 40 40", "768:90 41 40",
                                          "768:C1 05 00", "768:C1 07 00"}));
  EXPECT_EQ(song.Warnings, 2);
}

// Channel messages in every shape the reader meets: running status kept
// across other events and across tracks read in turns, one- and two-byte
// messages, delta times of one to four bytes. The event list is sized by a
// skim of the bytes before the reading; the two must agree, or the list is
// regrown or trimmed, a copy of it all.
struct RunCase {
  const char* name;
  Bytes file;
  Strings expected;
};

class ChannelRun : public ::testing::TestWithParam<RunCase> {};

// A long run, for the loops that read many messages at a stretch: program
// changes (one data byte) and notes (two), each kind given its status once
// every four messages and running in between, delta times of one and two
// bytes. Division 96, so music time is eight times the file's.
RunCase LongRun(const char* name, std::uint8_t firstStatus, std::uint8_t secondStatus) {
  Bytes body;
  Strings expected;
  std::uint32_t ticks = 0;
  for (int i = 0; i < 64; ++i) {
    const std::uint8_t status = (i / 4) % 2 == 0 ? firstStatus : secondStatus;
    const bool oneByte = (status & 0xE0) == 0xC0;
    const std::uint32_t delta = i % 3 == 0 ? 200 : i % 3;
    ticks += delta;
    Append(body, VarLen(delta));
    if (i % 4 == 0) {
      body.push_back(status);
    }
    const auto d1 = static_cast<std::uint8_t>(i);
    const std::uint8_t d2 = oneByte ? 0 : 0x40;
    body.push_back(d1);
    if (!oneByte) {
      body.push_back(d2);
    }
    char text[32];
    std::snprintf(text, sizeof text, "%u:%02X %02X %02X", ticks * 8, status, d1, d2);
    expected.emplace_back(text);
  }
  Append(body, {0x00, 0xFF, 0x2F, 0x00});
  return RunCase{name, Smf(0, 96, {Chunk("MTrk", body)}), expected};
}

// The bodies of a file's chunks after its header.
std::vector<std::span<const std::uint8_t>> ChunkBodies(const Bytes& file) {
  std::vector<std::span<const std::uint8_t>> bodies;
  for (std::size_t pos = 14; pos + 8 <= file.size();) {
    const std::size_t length = (std::size_t{file[pos + 4]} << 24) | (std::size_t{file[pos + 5]} << 16) |
                               (std::size_t{file[pos + 6]} << 8) | file[pos + 7];
    bodies.emplace_back(file.data() + pos + 8, length);
    pos += 8 + length;
  }
  return bodies;
}

TEST_P(ChannelRun, IsReadWholeAndCountedAlikeBeforehand) {
  const Song song = MustRead(GetParam().file);
  EXPECT_EQ(ChannelEvents(song), GetParam().expected);
  EXPECT_EQ(song.Warnings, 0);
  std::size_t counted = 0;
  for (const auto body : ChunkBodies(GetParam().file)) {
    counted += TrackReader::CountEvents(body);
  }
  EXPECT_EQ(counted, song.Events.size());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ChannelRun,
    ::testing::Values(RunCase{"running_one_byte_messages_after_a_meta",
                              Smf(0, 96,
                                  {Track({{0, {0xC1, 0x05}},
                                          {0, Text(0x01, "x")},
                                          {10, {0x07}},
                                          {0, {0xD1, 0x20}},
                                          {300, {0x21}}})}),
                              {"0:C1 05 00", "80:C1 07 00", "80:D1 20 00", "2480:D1 21 00"}},
                      RunCase{"delta_times_of_one_to_four_bytes",
                              Smf(0, 96,
                                  {Track({{0x7F, {0x90, 0x3C, 0x01}},
                                          {0x80, {0x3D, 0x01}},
                                          {0x3FFF, {0x3E, 0x01}},
                                          {0x4000, {0x3F, 0x01}},
                                          {0x200000, {0x40, 0x01}}})}),
                              {"1016:90 3C 01", "2040:90 3D 01", "133104:90 3E 01", "264176:90 3F 01",
                               "17041392:90 40 01"}},
                      RunCase{"three_byte_messages_with_running_status",
                              Smf(0, 96,
                                  {Track({{0, {0xE2, 0x00, 0x40}},
                                          {0, {0x7F, 0x7F}},
                                          {0, {0xA2, 0x3C, 0x0A}},
                                          {1, {0x3D, 0x0B}}})}),
                              {"0:E2 00 40", "0:E2 7F 7F", "0:A2 3C 0A", "8:A2 3D 0B"}},
                      RunCase{"tracks_in_turns_keep_their_own_running_status",
                              Smf(1, 96,
                                  {Track({{0, {0x90, 0x3C, 0x40}}, {96, {0x3C, 0x00}}, {0, {0x3E, 0x40}}}),
                                   Track({{0, {0xC0, 0x01}}, {96, {0x02}}, {0, {0x03}}})}),
                              {"0:90 3C 40", "0:C0 01 00", "768:90 3C 00", "768:90 3E 40", "768:C0 02 00",
                               "768:C0 03 00"}},
                      LongRun("long_run_of_program_changes_and_notes", 0xC3, 0x93),
                      LongRun("long_run_of_pressure_and_controllers", 0xD5, 0xB5)),
    CaseName());

// A large song is given room for the most events its bytes can hold rather
// than counted first. The densest track there is fills that room to the last
// event: program changes by running status, two bytes each, and tracks in
// turns with notes and a cut at the end of the file, past the room's size.
TEST(SmfReader, LargeSongOfTheDensestEventsIsReadWhole) {
  constexpr std::uint32_t kDense = 9u << 20;  // 36 MiB of events at the most
  Bytes dense{0x00, 0xC4, 0x00};
  dense.reserve(3 + 2 * std::size_t{kDense});
  for (std::uint32_t i = 1; i < kDense; ++i) {
    dense.push_back(0x01);
    dense.push_back(static_cast<std::uint8_t>(i & 0x7F));
  }
  Bytes notes;
  for (std::uint32_t i = 0; i < 1000; ++i) {
    Append(notes, {0x00, 0x91, 0x3C, 0x40, 0x00, 0x81, 0x3C, 0x00});
  }
  Bytes file = Smf(1, 96, {Chunk("MTrk", dense), Chunk("MTrk", notes)});
  file.resize(file.size() - 3);  // the second track ends in the middle of a note-off
  SongOrError result = ReadSong(file, "prova.mid");
  ASSERT_TRUE(std::holds_alternative<Song>(result));
  const Song& song = std::get<Song>(result);
  EXPECT_EQ(song.Warnings, 2);  // the track cut short, and its damaged event
  ASSERT_EQ(song.Events.size(), std::size_t{kDense} + 1999);
  // Every note of the second track sits at 0, after the first program change.
  EXPECT_EQ(song.Events[0].Status, 0xC4u);
  for (std::size_t k = 1; k < 2000; ++k) {
    EXPECT_EQ(song.Events[k].Time, 0);
    EXPECT_EQ(song.Events[k].Status, k % 2 == 1 ? 0x91u : 0x81u) << k;
  }
  std::size_t wrong = 0;
  for (std::uint32_t i = 1; i < kDense; ++i) {
    const SongEvent& e = song.Events[1999 + i];
    wrong += e.Time != static_cast<std::int32_t>(8 * i) || e.Status != 0xC4 ||
                     e.Data1 != static_cast<std::uint8_t>(i & 0x7F)
                 ? 1
                 : 0;
  }
  EXPECT_EQ(wrong, 0u);
}

TEST(SmfReader, KeepsSysExEscapesAndTextsAsPayloads) {
  const Song song = MustRead(Smf(0, 96,
                                 {Track({
                                     {0, {0xF0, 0x03, 0x7E, 0x09, 0xF7}},
                                     {10, {0xF7, 0x02, 0xFA, 0xFC}},
                                     {0, Text(0x05, "la")},
                                     {0, Meta(0x58, {4, 2, 24, 8})},  // time signature: skipped
                                     {0, Meta(0x7F, {1, 2, 3})},      // sequencer specific: skipped
                                     {0, {0xF7, 0x00}},               // nothing to send
                                 })}));
  ASSERT_EQ(song.Events.size(), 3u);
  EXPECT_EQ(song.Events[0].Kind, SongEventKind::SysEx);
  EXPECT_EQ(Bytes(song.PayloadOf(song.Events[0]).begin(), song.PayloadOf(song.Events[0]).end()),
            (Bytes{0xF0, 0x7E, 0x09, 0xF7}));
  EXPECT_EQ(song.Events[1].Kind, SongEventKind::Escape);
  EXPECT_EQ(song.Events[1].Time, 80);
  EXPECT_EQ(Bytes(song.PayloadOf(song.Events[1]).begin(), song.PayloadOf(song.Events[1]).end()),
            (Bytes{0xFA, 0xFC}));
  EXPECT_EQ(song.Events[2].Kind, SongEventKind::Text);
  EXPECT_EQ(song.TextOf(song.Events[2]), "la");
  EXPECT_EQ(song.MetaTypeOf(song.Events[2]), kMetaLyric);
  EXPECT_EQ(song.Warnings, 0);
}

TEST(SmfReader, LengthIsTheLastEventEndOfTrackIncluded) {
  // The note ends at 96 and the track at 288: the silence at the end counts.
  const Bytes withEnd = Smf(
      0, 96,
      {Chunk("MTrk",
             TrackBody({{0, {0x90, 0x3C, 0x40}}, {96, {0x80, 0x3C, 0x00}}, {192, Meta(0x2F, {})}}, false))});
  EXPECT_EQ(MustRead(withEnd).Length, 2304);
  // A track without end-of-track ends with its last event, with no warning.
  const Song noEnd =
      MustRead(Smf(0, 96, {Track({{0, {0x90, 0x3C, 0x40}}, {96, {0x80, 0x3C, 0x00}}}, false)}));
  EXPECT_EQ(noEnd.Length, 768);
  EXPECT_EQ(noEnd.Warnings, 0);
}

TEST(SmfReader, EventsAfterEndOfTrackInsideTheChunkAreNotPlayed) {
  const Song song = MustRead(Smf(
      0, 96,
      {Chunk("MTrk",
             TrackBody({{0, {0x90, 0x3C, 0x40}}, {0, Meta(0x2F, {})}, {96, {0x90, 0x3E, 0x40}}}, false))}));
  EXPECT_EQ(ChannelEvents(song), (Strings{"0:90 3C 40"}));
  EXPECT_EQ(song.Length, 0);
}

// ---- Formats --------------------------------------------------------------

TEST(SmfReader, Format1TracksPlayTogetherAndEqualTimesKeepTrackOrder) {
  const Song song =
      MustRead(Smf(1, 96,
                   {Track({{0, {0x90, 0x3C, 0x40}}, {96, {0x80, 0x3C, 0x00}}}),
                    Track({{0, {0xC1, 0x05}}, {96, {0x91, 0x3E, 0x40}}, {48, {0x81, 0x3E, 0x00}}})}));
  EXPECT_EQ(ChannelEvents(song),
            (Strings{"0:90 3C 40", "0:C1 05 00", "768:80 3C 00", "768:91 3E 40", "1152:81 3E 00"}));
  EXPECT_EQ(song.Tracks, 2);
  EXPECT_EQ(song.Length, 1152);
}

class ManyTracks : public ::testing::TestWithParam<int> {};

TEST_P(ManyTracks, PlayInTimeOrderAndTrackOrderOnTies) {
  // Track i plays key i at ticks that repeat across tracks, so most times
  // are shared by several tracks.
  const int tracks = GetParam();
  Bytes file = Header(1, static_cast<std::uint16_t>(tracks), 96);
  struct Note {
    std::int32_t time;
    int track;
  };
  std::vector<Note> notes;
  for (int t = 0; t < tracks; ++t) {
    const std::uint32_t first = static_cast<std::uint32_t>(t % 7) * 12;
    const std::uint32_t second = static_cast<std::uint32_t>(t % 5) * 24 + 1;
    Append(file, Track({{first, {0x90, static_cast<std::uint8_t>(t % 128), 0x40}},
                        {second, {0x80, static_cast<std::uint8_t>(t % 128), 0x00}}}));
    notes.push_back(Note{static_cast<std::int32_t>(first * 8), t});
    notes.push_back(Note{static_cast<std::int32_t>((first + second) * 8), t});
  }
  std::stable_sort(notes.begin(), notes.end(), [](const Note& a, const Note& b) { return a.time < b.time; });
  const Song song = MustRead(file);
  ASSERT_EQ(song.Events.size(), notes.size());
  for (std::size_t i = 0; i < notes.size(); ++i) {
    EXPECT_EQ(song.Events[i].Time, notes[i].time) << i;
    EXPECT_EQ(song.Events[i].Data1, notes[i].track % 128) << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Counts, ManyTracks, ::testing::Values(3, 48, 49, 300));

TEST(SmfReader, Format2TracksPlayOneAfterAnother) {
  const Song song =
      MustRead(Smf(2, 96,
                   {Track({{0, {0x90, 0x3C, 0x40}}, {96, {0x80, 0x3C, 0x00}}, {96, {0xFF, 0x01, 0x00}}}),
                    Track({{0, Tempo(250000)}, {0, {0x91, 0x3E, 0x40}}, {96, {0x81, 0x3E, 0x00}}})}));
  // The first track ends at 1536 (its text event); the second starts there.
  EXPECT_EQ(ChannelEvents(song), (Strings{"0:90 3C 40", "768:80 3C 00", "1536:91 3E 40", "2304:81 3E 00"}));
  EXPECT_EQ(song.Length, 2304);
  EXPECT_EQ(PointsOf(song), (Points{{0, 120.0}, {1536, 240.0}}));
}

TEST(SmfReader, Format0WithTwoTracksPlaysBothWithAWarning) {
  const Song song =
      MustRead(Smf(0, 96, {Track({{0, {0x90, 0x3C, 0x40}}}), Track({{0, {0x91, 0x3E, 0x40}}})}));
  EXPECT_EQ(ChannelEvents(song), (Strings{"0:90 3C 40", "0:91 3E 40"}));
  EXPECT_EQ(song.Warnings, 1);
}

TEST(SmfReader, NoteOffBeforeNoteOnOfTheSameKeyAcrossTracks) {
  // Track 1 starts the second note of key 60 at the tick where track 2 ends
  // the first one: the new note must not be cut.
  const Song song = MustRead(Smf(1, 96,
                                 {Track({{96, {0x90, 0x3C, 0x40}}, {96, {0x80, 0x3C, 0x00}}}),
                                  Track({{0, {0x90, 0x3C, 0x40}}, {96, {0x90, 0x3C, 0x00}}})}));
  EXPECT_EQ(ChannelEvents(song), (Strings{"0:90 3C 40", "768:90 3C 00", "768:90 3C 40", "1536:80 3C 00"}));
}

TEST(SmfReader, UnknownChunksAndBytesAfterTheLastTrackAreSkipped) {
  Bytes file = Header(1, 1, 96);
  Append(file, Chunk("XFIH", {1, 2, 3}));
  Append(file, Track({{0, {0x90, 0x3C, 0x40}}}));
  Append(file, {'j', 'u', 'n', 'k', 0xFF});
  const Song song = MustRead(file);
  EXPECT_EQ(ChannelEvents(song), (Strings{"0:90 3C 40"}));
  EXPECT_EQ(song.Warnings, 0);
}

TEST(SmfReader, LongerHeaderIsSkippedByItsLength) {
  Bytes file = Chunk("MThd", {0, 0, 0, 1, 0, 96, 0xAA, 0xBB});
  Append(file, Track({{96, {0x90, 0x3C, 0x40}}}));
  EXPECT_EQ(ChannelEvents(MustRead(file)), (Strings{"768:90 3C 40"}));
}

// ---- Tempo map ------------------------------------------------------------

struct TempoCase {
  const char* name;
  Bytes file;
  Points expected;
};

class TempoMapOfFile : public ::testing::TestWithParam<TempoCase> {};

TEST_P(TempoMapOfFile, IsInMusicTime) { EXPECT_EQ(PointsOf(MustRead(GetParam().file)), GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(
    Files, TempoMapOfFile,
    ::testing::Values(
        TempoCase{"none_is_120", Smf(0, 96, {Track({{0, {0x90, 0x3C, 0x40}}})}), {{0, 120.0}}},
        TempoCase{"first_at_zero", Smf(0, 96, {Track({{0, Tempo(600000)}})}), {{0, 100.0}}},
        TempoCase{"later_change",
                  Smf(0, 96, {Track({{0, Tempo(500000)}, {96, Tempo(250000)}})}),
                  {{0, 120.0}, {768, 240.0}}},
        TempoCase{"first_later_than_zero",
                  Smf(0, 480, {Track({{240, Tempo(1000000)}})}),
                  {{0, 120.0}, {384, 60.0}}},
        TempoCase{"last_at_one_tick_wins",
                  Smf(0, 96, {Track({{96, Tempo(250000)}, {0, Tempo(1000000)}})}),
                  {{0, 120.0}, {768, 60.0}}},
        TempoCase{"last_across_tracks_wins",
                  Smf(1, 96, {Track({{96, Tempo(250000)}}), Track({{96, Tempo(1000000)}})}),
                  {{0, 120.0}, {768, 60.0}}},
        TempoCase{"same_tempo_is_no_change",
                  Smf(0, 96, {Track({{0, Tempo(400000)}, {96, Tempo(400000)}})}),
                  {{0, 150.0}}},
        TempoCase{"zero_tempo_ignored", Smf(0, 96, {Track({{96, Tempo(0)}})}), {{0, 120.0}}},
        TempoCase{"smpte_time_is_real_time", Smf(0, 0xE728, {Track({{0, Tempo(250000)}})}), {{0, 120.0}}}),
    CaseName());

}  // namespace
}  // namespace tw::test
