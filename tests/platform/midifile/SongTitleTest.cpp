/*
 * Tests SongTitle over byte images built here by local helpers. The title is taken from the first
 * track's name meta event (FF 03), decoded to UTF-8 and trimmed, even inside an RMI wrapper. It is
 * absent when the name is blank, sits in a later track, comes after end-of-track, or when the file
 * is malformed or refused. SongTitleOfFile is also checked for paths that cannot be read. Smf puts
 * the fixed kHeader, then any extra chunks, then MTrk chunks.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/midifile/SongTitle.h"

namespace tw {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Be32(std::uint32_t v) {
  return {static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16),
          static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
}

// Exactly four characters of tag are copied. The length is taken as given, so a chunk can claim
// more bytes than it holds.
Bytes Chunk(const char* tag, const Bytes& body, std::uint32_t length) {
  Bytes out;
  out.reserve(8 + body.size());
  for (int i = 0; i < 4; ++i) {
    out.push_back(static_cast<std::uint8_t>(tag[i]));
  }
  for (const std::uint8_t b : Be32(length)) {
    out.push_back(b);
  }
  for (const std::uint8_t b : body) {
    out.push_back(b);
  }
  return out;
}
Bytes Chunk(const char* tag, const Bytes& body) {
  return Chunk(tag, body, static_cast<std::uint32_t>(body.size()));
}

// The delta is written as a single byte and the length as text.size() cut to 8 bits, so both stay
// valid only below 0x80.
Bytes Name(const std::string& text, std::uint8_t delta = 0) {
  Bytes out;
  out.reserve(4 + text.size());
  for (const std::uint8_t b :
       {delta, std::uint8_t{0xFF}, std::uint8_t{0x03}, static_cast<std::uint8_t>(text.size())}) {
    out.push_back(b);
  }
  for (const char c : text) {
    out.push_back(static_cast<std::uint8_t>(c));
  }
  return out;
}

// End-of-track meta event at delta 0.
const Bytes kEnd = {0x00, 0xFF, 0x2F, 0x00};
// Format 1, two tracks, division 0x01E0 (480). The track count stays two whatever Smf appends
// after it.
const Bytes kHeader = Chunk("MThd", {0, 1, 0, 2, 0x01, 0xE0});

// Chunks in `before` go between the header and the tracks, for fixtures with an unknown chunk
// first.
Bytes Smf(const std::vector<Bytes>& tracks, const std::vector<Bytes>& before = {}) {
  Bytes out = kHeader;
  for (const Bytes& chunk : before) {
    out.insert(out.end(), chunk.begin(), chunk.end());
  }
  for (const Bytes& track : tracks) {
    // Each track is wrapped with its true length; cases that need a false length build their chunk
    // with Join instead.
    const Bytes chunk = Chunk("MTrk", track);
    out.insert(out.end(), chunk.begin(), chunk.end());
  }
  return out;
}

Bytes Join(const std::vector<Bytes>& parts) {
  Bytes out;
  for (const Bytes& part : parts) {
    out.insert(out.end(), part.begin(), part.end());
  }
  return out;
}

// RIFF sizes are little-endian.
Bytes RiffChunk(const char* tag, const Bytes& body) {
  Bytes out;
  for (int i = 0; i < 4; ++i) {
    out.push_back(static_cast<std::uint8_t>(tag[i]));
  }
  const auto n = static_cast<std::uint32_t>(body.size());
  // Low byte first: shifts 0, 8, 16, 24.
  for (int shift = 0; shift < 32; shift += 8) {
    out.push_back(static_cast<std::uint8_t>(n >> shift));
  }
  for (const std::uint8_t b : body) {
    out.push_back(b);
  }
  // An odd body gets one zero pad byte that the length does not count.
  if (body.size() % 2 != 0) {
    out.push_back(0);
  }
  return out;
}

// A RIFF form "RMID" holding a LIST chunk with only "INFO" and the whole SMF in a "data" chunk.
// The outer RIFF chunk is built by RiffChunk as well.
Bytes Rmi(const Bytes& smf) {
  Bytes form = {'R', 'M', 'I', 'D'};
  for (const Bytes& chunk : {RiffChunk("LIST", {'I', 'N', 'F', 'O'}), RiffChunk("data", smf)}) {
    for (const std::uint8_t b : chunk) {
      form.push_back(b);
    }
  }
  return RiffChunk("RIFF", form);
}

TEST(SongTitle, TheFirstTracksNameIsTheSongs) {
  // Channel messages with running status, a SysEx and another meta event
  // before the name: all stepped over.
  const Bytes busy =
      Join({{0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20},
            {0x00, 0x90, 60, 100, 0x10, 62, 100, 0x00, 0xC0, 5, 0x00, 0xF0, 0x02, 0x7E, 0xF7}});
  struct Case {
    const char* what;
    Bytes file;
    // std::nullopt means the case expects no title at all.
    std::optional<std::string> title;
  };
  // Among the malformed cases, "a name longer than the track" claims 0x40 name bytes but holds
  // two. "A delta time never ending" gives four bytes with the continuation bit and then 0x00. The
  // cut-off cases claim 1000 bytes for short bodies.
  const std::vector<Case> cases = {
      {"a name at the start", Smf({Join({Name("Primo brano"), kEnd})}), "Primo brano"},
      {"the first track's, not the second's", Smf({Join({Name("Uno"), kEnd}), Join({Name("Due"), kEnd})}),
       "Uno"},
      {"only the second track names", Smf({kEnd, Join({Name("Due"), kEnd})}), std::nullopt},
      {"after events of every kind", Smf({Join({busy, Name("Tardi", 0x20), kEnd})}), "Tardi"},
      {"blanks and NULs trimmed", Smf({Join({Name(std::string("  Brano\0\0", 9)), kEnd})}), "Brano"},
      {"only blanks", Smf({Join({Name("   "), kEnd})}), std::nullopt},
      {"Latin-1 read as such", Smf({Join({Name("Caf\xE9"), kEnd})}), "Caf\xC3\xA9"},
      {"Windows-1252 read as such", Smf({Join({Name("\x93Hi\x94"), kEnd})}), "\xE2\x80\x9CHi\xE2\x80\x9D"},
      {"UTF-8 kept", Smf({Join({Name("Caf\xC3\xA9"), kEnd})}), "Caf\xC3\xA9"},
      {"an unknown chunk first", Smf({Join({Name("Dopo"), kEnd})}, {Chunk("XFIH", {1, 2, 3})}), "Dopo"},
      {"inside an RMI file", Rmi(Smf({Join({Name("Riff"), kEnd})})), "Riff"},
      {"a name after the track's end", Smf({Join({kEnd, Name("Mai")})}), std::nullopt},
      {"data without a status", Smf({Join({{0x00, 60, 100}, Name("X")})}), std::nullopt},
      {"a name longer than the track", Smf({{0x00, 0xFF, 0x03, 0x40, 'a', 'b'}}), std::nullopt},
      {"a delta time never ending", Smf({{0x80, 0x80, 0x80, 0x80, 0x00}}), std::nullopt},
      {"a track chunk cut by the file's end",
       Join({kHeader, Chunk("MTrk", Join({Name("Tagliato"), kEnd}), 1000)}), "Tagliato"},
      {"a chunk before the track running past the end", Join({kHeader, Chunk("XXXX", {1}, 1000)}),
       std::nullopt},
      // The reader steps over a message meant for the wire, as it plays on.
      {"a real-time message before the name", Smf({Join({{0x00, 0xF8}, Name("Oltre"), kEnd})}), "Oltre"},
      {"a name after the first note, at a later time",
       Smf({Join({{0x00, 0x90, 60, 100, 0x60, 0x80, 60, 0}, Name("Poi", 0x10), kEnd})}), "Poi"},
      // A song the reader refuses never plays: it is shown by its file's name.
      {"a header without a division",
       Join({Chunk("MThd", {0, 0, 0, 1, 0, 0}), Chunk("MTrk", Join({Name("Mai"), kEnd}))}), std::nullopt},
      {"no MIDI file", Bytes{'R', 'I', 'F', 'F', 0, 0}, std::nullopt},
      {"nothing", Bytes{}, std::nullopt},
  };
  for (const Case& c : cases) {
    // Labels any failure with the case's description.
    SCOPED_TRACE(c.what);
    EXPECT_EQ(SongTitle(c.file), c.title);
  }
}

TEST(SongTitle, AFileThatCannotBeReadHasNoTitle) {
  // A missing path and a directory both yield no title.
  EXPECT_EQ(SongTitleOfFile("/nonexistent/song.mid"), std::nullopt);
  EXPECT_EQ(SongTitleOfFile("/"), std::nullopt);
}

}  // namespace
}  // namespace tw
