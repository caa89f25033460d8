/*
 * Tests the RIFF chunk walk and the form check. ReadRiffChunks splits bytes into chunks, each with
 * a whole view and a body view. A chunk whose size runs past the data is marked cut, and the walk
 * reports the offset where damage begins. IsRiffForm tells whether bytes open a RIFF file of a
 * given form. Walk turns each walk into short strings and checks every view against the input.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SmfWriter.h"
#include "platform/midifile/RiffChunks.h"

namespace tw::test {
namespace {

// A chunk header that may claim another size than the bytes after it.
Bytes Claiming(const std::string& id, std::uint32_t size, const Bytes& body) {
  // The id, then the claimed size, then the body as given, with no pad byte added, so the size can
  // disagree with the body.
  Bytes out(id.begin(), id.end());
  Append(out, Le32(size));
  Append(out, body);
  return out;
}

Bytes Join(const std::vector<Bytes>& parts) {
  Bytes out;
  for (const Bytes& part : parts) {
    Append(out, part);
  }
  return out;
}

// Each chunk as "id body-size", "cut" after a cut one, and where the walk
// found damage.
std::vector<std::string> Walk(const Bytes& list) {
  const RiffChunkList read = ReadRiffChunks(list);
  std::vector<std::string> out;
  for (const tw::RiffChunk& c : read.Chunks) {
    // A chunk's whole view is its 8-byte header plus its body, even when the chunk is cut.
    EXPECT_EQ(c.Whole.size(), c.Body.size() + 8);
    // Both ends of every view must lie inside the input, so a cut chunk never reaches past its
    // end.
    EXPECT_GE(c.Whole.data(), list.data());
    EXPECT_LE(c.Whole.data() + c.Whole.size(), list.data() + list.size());
    // The id is the first four bytes of the whole view; an id ending in a space, as "odd ", gives
    // two spaces before the size.
    out.push_back(std::string(c.Whole.begin(), c.Whole.begin() + 4) + " " + std::to_string(c.Body.size()) +
                  (c.Cut ? " cut" : ""));
  }
  // Damage is reported only when a size overran the data; too few bytes for a header end the walk
  // with no damage.
  if (read.Damage != nullptr) {
    out.push_back("damage at " + std::to_string(read.DamageOffset));
  }
  return out;
}

TEST(RiffChunks, EverySizeIsCheckedAgainstTheBytesLeft) {
  struct Case {
    const char* what;
    Bytes list;
    std::vector<std::string> chunks;
  };
  // In the fifth case the good chunk takes 8 + 2 = 10 bytes, so the long chunk and its damage
  // start at offset 10. A size of 0xFFFFFFFF must still be seen as running past the single byte
  // there.
  const Case cases[] = {
      {"nothing", {}, {}},
      {"an odd chunk and its pad byte",
       Join({RiffChunk("abcd", {1, 2, 3}), RiffChunk("efgh", {4, 5})}),
       {"abcd 3", "efgh 2"}},
      {"an empty chunk", Join({RiffChunk("null", {}), RiffChunk("next", {7})}), {"null 0", "next 1"}},
      {"the last pad byte left out", Claiming("odd ", 3, {1, 2, 3}), {"odd  3"}},
      {"a chunk claiming more than there is",
       Join({RiffChunk("good", {1, 2}), Claiming("long", 100, {1, 2, 3})}),
       {"good 2", "long 3 cut", "damage at 10"}},
      {"a size at the top of 32 bits", Claiming("huge", 0xFFFFFFFFu, {9}), {"huge 1 cut", "damage at 0"}},
      {"a size that ends one byte past the end",
       Claiming("over", 4, {1, 2, 3}),
       {"over 3 cut", "damage at 0"}},
      {"bytes too few for a header after a chunk",
       Join({RiffChunk("last", {1, 2}), Bytes{'x', 'y', 'z'}}),
       {"last 2"}},
      {"a header alone", Claiming("head", 0, {}), {"head 0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Walk(c.list), c.chunks);
  }
}

TEST(RiffChunks, AFormIsKnownByItsFirstTwelveBytes) {
  struct Case {
    const char* what;
    Bytes bytes;
    bool rmid;
  };
  const Case cases[] = {
      {"an RMI file", RiffChunk("RIFF", {'R', 'M', 'I', 'D'}), true},
      {"a SoundFont", RiffChunk("RIFF", {'s', 'f', 'b', 'k'}), false},
      {"a list of that type", RiffChunk("LIST", {'R', 'M', 'I', 'D'}), false},
      {"cut in the form", Bytes{'R', 'I', 'F', 'F', 4, 0, 0, 0, 'R', 'M', 'I'}, false},
      {"nothing", {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Only the id RIFF followed by the form type in bytes 8 to 11 counts; a LIST of that type, or
    // 11 bytes, does not.
    EXPECT_EQ(IsRiffForm(c.bytes, "RMID"), c.rmid);
  }
}

}  // namespace
}  // namespace tw::test
