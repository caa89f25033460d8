/*
 * Reads MIDI files of the test collection with ReadSong and checks the result. Each file yields
 * either a song whose events are in time order within its length, or an Error whose description
 * starts with the file name. The files listed for ScaleFile must play the C major scale with notes
 * 768 time units apart. Other tests check tracks in formats 1 and 2, lyrics and track length.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ReadHelpers.h"
#include "platform/midifile/SmfReader.h"
#include "support/TestData.h"

// The public collection of test MIDI files, read in place: each file loads or
// is refused with a reason, and those that must play carry the right notes.
namespace tw::test {
namespace {

// Reads the whole file as bytes; a file that cannot be opened gives empty bytes.
Bytes FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A channel of -1 takes the note-ons of every channel; 0 to 15 is matched against the low nibble
// of the status byte.
std::vector<int> NoteOnKeys(const Song& song, int channel = -1) {
  std::vector<int> keys;
  for (const SongEvent& e : song.Events) {
    if (e.IsNoteOn() && (channel < 0 || (e.Status & 0x0F) == channel)) {
      keys.push_back(e.Data1);
    }
  }
  return keys;
}

// The C major scale from key 60 up one octave to 72.
const std::vector<int> kCMajor{60, 62, 64, 65, 67, 69, 71, 72};

TEST(Collection, EveryFileLoadsOrIsRefusedWithAReason) {
  // The folder is found from the path of a name in it; "x" need not exist.
  const std::filesystem::path dir = std::filesystem::path(MidiTestFile("x")).parent_path();
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    SCOPED_TRACE(name);
    ++files;
    const SongOrError result = ReadSong(FileBytes(entry.path().string()), name);
    if (const Error* error = std::get_if<Error>(&result)) {
      // rfind from position 0 checks that the description begins with the file name.
      EXPECT_EQ(error->Description().rfind(name, 0), 0u) << error->Description();
      continue;
    }
    const Song& song = std::get<Song>(result);
    EXPECT_TRUE(std::is_sorted(song.Events.begin(), song.Events.end(),
                               [](const SongEvent& a, const SongEvent& b) { return a.Time < b.Time; }));
    // Length is at least the time of the last event, or 0 for a song with no events.
    EXPECT_GE(song.Length, song.Events.empty() ? 0 : song.Events.back().Time);
  }
  EXPECT_GT(files, 0) << "no test files in " << dir;
}

class ScaleFile : public ::testing::TestWithParam<const char*> {};

TEST_P(ScaleFile, PlaysTheCMajorScale) {
  const SongOrError result = ReadSong(FileBytes(MidiTestFile(GetParam())), GetParam());
  // Corrupt files, illegal messages and other odd cases in this list must still read and play the
  // scale.
  ASSERT_TRUE(std::holds_alternative<Song>(result)) << std::get<Error>(result).Description();
  const Song& song = std::get<Song>(result);
  EXPECT_EQ(NoteOnKeys(song), kCMajor);
  // One note every quarter note, whatever the file's delta times look like.
  const std::vector<std::int32_t> times = NoteOnTimes(song);
  for (std::size_t i = 1; i < times.size(); ++i) {
    EXPECT_EQ(times[i] - times[i - 1], 768) << "note " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Files, ScaleFile,
                         ::testing::Values("test-c-major-scale.mid", "test-corrupt-file-extra-byte.mid",
                                           "test-corrupt-file-missing-byte.mid",
                                           "test-illegal-message-all.mid", "test-illegal-message-f1-xx.mid",
                                           "test-illegal-message-f2-xx-xx.mid",
                                           "test-illegal-message-f3-xx.mid", "test-illegal-message-f4.mid",
                                           "test-illegal-message-f5.mid", "test-illegal-message-f6.mid",
                                           "test-illegal-message-f8.mid", "test-illegal-message-f9.mid",
                                           "test-illegal-message-fa.mid", "test-illegal-message-fb.mid",
                                           "test-illegal-message-fc.mid", "test-illegal-message-fd.mid",
                                           "test-illegal-message-fe.mid", "test-running-status-metaevent.mid",
                                           "test-running-status-sysex.mid", "test-smpte-offset.mid",
                                           "test-non-midi-track.mid", "test-vlq-2-byte.mid",
                                           "test-vlq-3-byte.mid", "test-vlq-4-byte.mid"));

TEST(Collection, TwoTracksTogetherInFormat1AndOneAfterTheOtherInFormat2) {
  const Song together = ReadSongOrThrow(FileBytes(MidiTestFile("test-2-tracks-type-1.mid")), "1");
  const Song after = ReadSongOrThrow(FileBytes(MidiTestFile("test-2-tracks-type-2.mid")), "2");
  for (const Song* song : {&together, &after}) {
    // Both formats keep the tracks apart by channel: track one on channel 0 in C major, track two
    // on channel 1 a semitone higher.
    EXPECT_EQ(NoteOnKeys(*song, 0), kCMajor);
    EXPECT_EQ(NoteOnKeys(*song, 1), (std::vector<int>{61, 63, 65, 66, 68, 70, 72, 73}));
  }
  auto firstNoteOn = [](const Song& song, int channel) {
    for (const SongEvent& e : song.Events) {
      if (e.IsNoteOn() && (e.Status & 0x0F) == channel) {
        return e.Time;
      }
    }
    return -1;
  };
  // In format 1 both tracks start together, so both first notes are at 768.
  EXPECT_EQ(firstNoteOn(together, 0), 768);
  EXPECT_EQ(firstNoteOn(together, 1), 768);
  EXPECT_EQ(firstNoteOn(after, 0), 768);
  // The second track starts where the first ends (at 6912) and waits a quarter note.
  EXPECT_EQ(firstNoteOn(after, 1), 6912 + 768);
  // Putting the second track after the first doubles the length, as the two tracks are equally
  // long.
  EXPECT_EQ(after.Length, 2 * together.Length);
}

TEST(Collection, KaraokeLyricsAreKept) {
  const Song song = ReadSongOrThrow(FileBytes(MidiTestFile("test-karaoke-kar.mid")), "kar");
  std::string text;
  for (const SongEvent& e : song.Events) {
    // Only text meta events of type kMetaText are joined, in event order, so the lyric is found
    // even when it comes in pieces.
    if (e.Kind == SongEventKind::Text && song.MetaTypeOf(e) == kMetaText) {
      text += song.TextOf(e);
    }
  }
  EXPECT_NE(text.find("Mary Was A Little Lame"), std::string::npos) << text;
  EXPECT_NE(text.find("lit"), std::string::npos);
}

TEST(Collection, TrackLengthIsTheEndOfTrackEvent) {
  // C5 for a quarter, then the track ends a half note after the note.
  const Song song = ReadSongOrThrow(FileBytes(MidiTestFile("test-track-length.mid")), "len");
  ASSERT_FALSE(NoteOnTimes(song).empty());
  // Events are in time order, so the last note-off seen is the latest one.
  std::int32_t lastNoteOff = 0;
  for (const SongEvent& e : song.Events) {
    if (e.IsNoteOff()) {
      lastNoteOff = e.Time;
    }
  }
  // Length comes from the end-of-track event, two quarter notes (2 * 768) after the last note-off,
  // not from the last note.
  EXPECT_EQ(song.Length, lastNoteOff + 2 * 768);
}

}  // namespace
}  // namespace tw::test
