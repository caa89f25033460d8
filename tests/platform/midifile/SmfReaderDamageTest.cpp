/*
 * Tests how the song reader treats damaged, refused, RMI and missing files. A damaged file is cut
 * at the damage: earlier events are kept and a warning is counted. A file with nothing playable is
 * refused with an Error whose Italian text names the file and, where known, the byte. An RMI file
 * plays the MIDI file in its data chunk even when its sizes disagree. Loading from a path throws
 * an Error that names the file.
 */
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
#include "support/TempFolder.h"

namespace tw::test {
namespace {

using Strings = std::vector<std::string>;

// ---- Damage: cut at the damage, keep the rest ------------------------------

struct DamageCase {
  const char* name;
  Bytes file;
  // The channel events expected to survive, each as "time:status data1 data2" in music ticks.
  Strings kept;
  // Expected song length, in music ticks.
  std::int32_t length;
};

class DamagedFile : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DamagedFile, IsCutAtTheDamageWithAWarning) {
  const DamageCase& c = GetParam();
  // Damage must still yield a song, not an error.
  const Song song = MustRead(c.file);
  EXPECT_EQ(ChannelEvents(song), c.kept);
  EXPECT_EQ(song.Length, c.length);
  // Damage is reported as a warning rather than refused.
  EXPECT_GE(song.Warnings, 1);
}

// At division 96 each file tick is 8 music ticks, so the note-off 96 ticks later lands at 768.
Bytes GoodTrack() { return Track({{0, {0x90, 0x3C, 0x40}}, {96, {0x80, 0x3C, 0x00}}}); }
// Damage goes in the second track, so the first track's events must survive it.
Bytes WithSecondTrack(const Bytes& second) { return Smf(1, 96, {GoodTrack(), second}); }
const Strings kGood{"0:90 3C 40", "768:80 3C 00"};

// In time_past_the_music_limit, division 1 turns each file tick into 768 music ticks. The delta
// 0x0FFFFFFF times 768 overflows 32 bits, so the note-off is dropped and the length stays 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedFile,
    ::testing::Values(
        DamageCase{"truncated_event", Smf(0, 96, {Chunk("MTrk", {0x00, 0x90, 0x3C, 0x40, 0x60, 0x90, 0x3E})}),
                   {"0:90 3C 40"}, 0},
        DamageCase{"chunk_longer_than_file", Smf(0, 96, {Chunk("MTrk", {0x00, 0x90, 0x3C, 0x40, 0x60, 0x3E, 0x40}, 0xFFFFFFF0)}),
                   {"0:90 3C 40", "768:90 3E 40"}, 768},
        DamageCase{"ends_after_a_delta_time", Smf(0, 96, {Chunk("MTrk", {0x00, 0x90, 0x3C, 0x40, 0x60})}),
                   {"0:90 3C 40"}, 0},
        DamageCase{"two_byte_delta_cut_by_the_end", Smf(0, 96, {Chunk("MTrk", {0x00, 0x90, 0x3C, 0x40, 0x81})}),
                   {"0:90 3C 40"}, 0},
        DamageCase{"delta_of_five_bytes", WithSecondTrack(Chunk("MTrk", {0x00, 0x91, 0x3C, 0x40, 0x80, 0x80, 0x80, 0x80, 0x00, 0x3C, 0x00})),
                   {"0:90 3C 40", "0:91 3C 40", "768:80 3C 00"}, 768},
        DamageCase{"data_byte_without_status", WithSecondTrack(Track({{0, {0x3C, 0x40}}, {0, {0x91, 0x3E, 0x40}}})),
                   kGood, 768},
        DamageCase{"status_byte_as_data", WithSecondTrack(Track({{0, {0x91, 0x3E, 0x40}}, {96, {0x91, 0x3E, 0x90}}})),
                   {"0:90 3C 40", "0:91 3E 40", "768:80 3C 00"}, 768},
        DamageCase{"meta_length_past_end", WithSecondTrack(Chunk("MTrk", {0x00, 0x91, 0x3E, 0x40, 0x00, 0xFF, 0x01, 0x7F, 'a'})),
                   {"0:90 3C 40", "0:91 3E 40", "768:80 3C 00"}, 768},
        DamageCase{"sysex_length_past_end", WithSecondTrack(Chunk("MTrk", {0x00, 0xF0, 0x8F, 0xFF, 0xFF, 0x7F, 0x01})),
                   kGood, 768},
        DamageCase{"time_past_the_music_limit",
                   Smf(0, 1, {Track({{0, {0x90, 0x3C, 0x40}}, {0x0FFFFFFF, {0x80, 0x3C, 0x00}}})}), {"0:90 3C 40"}, 0},
        DamageCase{"fewer_tracks_than_declared", [] {
                     // The header declares three tracks, but only one follows.
                     Bytes f = Header(1, 3, 96);
                     Append(f, GoodTrack());
                     return f;
                   }(),
                   kGood, 768},
        DamageCase{"huge_track_count_and_length", [] {
                     // Neither 0xFFFF tracks nor a 0x7FFFFFFF chunk length over four body bytes
                     // may lead the reader past the data.
                     Bytes f = Header(1, 0xFFFF, 96);
                     Append(f, Chunk("MTrk", {0x00, 0x90, 0x3C, 0x40}, 0x7FFFFFFF));
                     return f;
                   }(),
                   {"0:90 3C 40"}, 0}),
    CaseName());

TEST(SmfReader, MusicTimeReachesTheLimitExactlyAndNoFurther) {
  // Division 768 keeps file ticks: the last tick that fits 32 bits is kept,
  // one more is cut.
  const std::int32_t top = std::numeric_limits<std::int32_t>::max();
  // Deltas of at most 0x0FFFFFFF, the largest four-byte variable-length value, that sum to exactly
  // the 32-bit maximum. Each delta is carried by a text event.
  Bytes body;
  std::uint32_t left = static_cast<std::uint32_t>(top);
  while (left > 0) {
    const std::uint32_t step = std::min<std::uint32_t>(left, 0x0FFFFFFF);
    Append(body, VarLen(step));
    Append(body, Text(0x01, "t"));
    left -= step;
  }
  // The sum lands exactly on the limit: kept, with no warning.
  const Song atLimit = MustRead(Smf(0, 768, {Chunk("MTrk", body)}));
  EXPECT_EQ(atLimit.Length, top);
  EXPECT_EQ(atLimit.Warnings, 0);
  // One tick more puts this note-on at the limit plus one.
  Append(body, {0x01, 0x90, 0x3C, 0x40});
  const Song past = MustRead(Smf(0, 768, {Chunk("MTrk", body)}));
  // The note is dropped with one warning, and the length stays at the limit.
  EXPECT_EQ(past.Length, top);
  EXPECT_TRUE(ChannelEvents(past).empty());
  EXPECT_EQ(past.Warnings, 1);
}

// ---- Refusals: nothing playable --------------------------------------------

struct RefusalCase {
  const char* name;
  Bytes file;
  // The exact message; the byte is where the fault lies. For zero_division, byte 12 is after MThd,
  // its length, format and track count. For first_event_damaged, byte 22 is where the first event
  // starts, just past the 14-byte header and the 8-byte track header.
  std::string description;
};

class RefusedFile : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(RefusedFile, SaysWhatAndWhere) {
  // The name passed here is the one the messages quote.
  const SongOrError result = ReadSong(GetParam().file, "prova.mid");
  ASSERT_TRUE(std::holds_alternative<Error>(result));
  EXPECT_EQ(std::get<Error>(result).Description(), GetParam().description);
  // Every refusal of the file's content shares this error number.
  EXPECT_EQ(std::get<Error>(result).Number(), kErrPlatform);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedFile,
    ::testing::Values(
        RefusalCase{"text", Bytes{'n', 'o', 't', ' ', 'm', 'i', 'd', 'i'},
                    "prova.mid non è un file musicale"},
        RefusalCase{"empty", Bytes{}, "prova.mid non è un file musicale"},
        RefusalCase{"sysex_dump", Bytes{0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7},
                    "prova.mid non è un file musicale"},
        RefusalCase{"riff_wave", Bytes{'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'},
                    "prova.mid non è un file musicale"},
        RefusalCase{"short_header", Bytes{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1},
                    "prova.mid: l'intestazione MIDI è incompleta (byte 8)"},
        RefusalCase{"header_length_below_six", Chunk("MThd", {0, 0, 0, 1}),
                    "prova.mid: l'intestazione MIDI è incompleta (byte 8)"},
        RefusalCase{"zero_division", Smf(0, 0, {Track({{0, {0x90, 0x3C, 0x40}}})}),
                    "prova.mid: la divisione del tempo nell'intestazione è nulla (byte 12)"},
        RefusalCase{"no_track", Header(0, 1, 96), "prova.mid: il file non contiene tracce MIDI (byte 14)"},
        RefusalCase{"empty_track", Smf(0, 96, {Chunk("MTrk", {})}),
                    "prova.mid: le tracce del file sono vuote"},
        RefusalCase{"first_event_damaged", Smf(0, 96, {Chunk("MTrk", {0x00, 0x3C, 0x40})}),
                    "prova.mid: traccia 1, byte 22: un byte di dati senza un messaggio a cui appartenere"},
        RefusalCase{"second_track_damaged_first_empty",
                    Smf(1, 96, {Chunk("MTrk", {}), Chunk("MTrk", {0x00, 0x90, 0x3C})}),
                    "prova.mid: traccia 2, byte 30: la traccia finisce a metà di un evento"},
        RefusalCase{"rmi_without_data", Rmi({RiffChunk("LIST", {'I', 'N', 'F', 'O'})}),
                    "prova.mid: il file RMI non contiene il blocco \"data\" con la musica"},
        RefusalCase{"rmi_data_not_midi", Rmi({RiffChunk("data", {1, 2, 3, 4})}),
                    "prova.mid non è un file musicale"}),
    CaseName());

// ---- RMI ------------------------------------------------------------------

struct RmiCase {
  const char* name;
  Bytes file;
};

class RmiFile : public ::testing::TestWithParam<RmiCase> {};

TEST_P(RmiFile, PlaysTheMidiFileOfItsDataChunk) {
  // Each layout hides the same inner file, so the same events come out.
  EXPECT_EQ(ChannelEvents(MustRead(GetParam().file)), kGood);
}

const Bytes kInner = Smf(0, 96, {GoodTrack()});

INSTANTIATE_TEST_SUITE_P(
    Layouts, RmiFile,
    ::testing::Values(RmiCase{"data_first", Rmi({RiffChunk("data", kInner)})},
                      RmiCase{"after_odd_sized_chunks",
                              Rmi({RiffChunk("DISP", {1, 0, 0, 0, 'x'}), RiffChunk("LIST", {'I', 'N', 'F', 'O', 'a'}),
                                   RiffChunk("data", kInner), RiffChunk("DLS ", {0})})},
                      RmiCase{"data_size_past_end", [] {
                                Bytes f = Rmi({RiffChunk("data", kInner)});
                                // Bytes 16 to 19 follow "RIFF", its size, "RMID" and "data".
                                // Raising the low two makes the data chunk claim more than the
                                // file holds.
                                f[16] = 0xFF;  // the data chunk's size
                                f[17] = 0xFF;
                                return f;
                              }()},
                      RmiCase{"wrong_riff_size", [] {
                                Bytes f = Rmi({RiffChunk("LIST", {'I', 'N', 'F', 'O'}), RiffChunk("data", kInner)});
                                // A RIFF size of 4 covers only "RMID", yet the chunks after it are
                                // still read.
                                f[4] = 4;  // smaller than the chunks it holds
                                f[5] = f[6] = f[7] = 0;
                                return f;
                              }()}),
    CaseName());

// ---- Loading from a path ----------------------------------------------------

// A missing file and a missing folder on its way are told apart; a folder is
// no file. (The same failures of play lists and settings files give the same
// errors: tests/platform/files/FileFailuresTest.cpp.)
TEST(SongFile, FileErrorsNameTheFile) {
  // Names in a folder of the test's own, which nothing else writes into.
  const test::TempFolder folder;
  // Every path below depends on the folder existing.
  ASSERT_FALSE(folder.Path().empty());
  // A name inside the fresh folder that is never created, so only the file is missing.
  const std::string missing = folder.File("no-such-song.mid");
  struct Case {
    std::string path;
    int number;
    std::string description;
  };
  // A missing file, a missing folder on the way and a folder given as a file each get their own
  // number.
  const Case cases[] = {
      {missing, kErrFileNotFound, "Impossibile trovare il file " + missing + "."},
      {"/nonexistent/tunewheel/song.mid", kErrPathNotFound,
       "Impossibile trovare il percorso del file /nonexistent/tunewheel/song.mid."},
      {folder.Path(), kErrPathFileAccess, "Il percorso " + folder.Path() + " non indica un file."},
  };
  for (const Case& c : cases) {
    try {
      // LoadSongFile must throw; reaching the next line fails the case.
      LoadSongFile(c.path);
      ADD_FAILURE() << c.path << ": no error";
    } catch (const Error& error) {
      EXPECT_EQ(error.Number(), c.number) << c.path;
      EXPECT_EQ(error.Description(), c.description);
    }
  }
}

}  // namespace
}  // namespace tw::test
