/*
 * Checks the UIF record file. OpenUIF opens or creates a file, writes a 21-byte version record
 * into a missing or empty one, and takes the lowest free handle. That handle becomes the one
 * UIFFileNumber reports, and calls given handle 0 use it. WriteUIFKey writes "key = value" ended
 * by a 0 byte. It switches to a counted form when the value holds bytes a plain record cannot
 * carry. ReadUIFKey reads records back and tolerates damaged bytes. An optional pass word passes
 * values through ScrambleUIF and UnscrambleUIF.
 */
#include <gtest/gtest.h>

#include <vector>

#include "VersionRecord.h"
#include "common/Error.h"
#include "platform/files/Files.h"
#include "settings/MdlUIF.h"
#include "support/TempFolder.h"

namespace tw {
namespace {

// clang-tidy 14 sees no use of a literal operator (the "..."_b strings
// below use it): NOLINTNEXTLINE(misc-unused-using-decls)
using test::operator""_b;
using test::kVersionRecord;
using test::ReadRaw;
using test::TempFolder;
using test::WriteRaw;

// Escapes bytes for failure messages, so that 0 and 1 can be seen.
std::string Shown(const std::string& bytes) {
  std::string out;
  for (const char c : bytes) {
    // Bytes 32 to 126 are kept and every other byte becomes its number in angle brackets, so "a"
    // followed by a 0 byte shows as "a<0>".
    const auto b = static_cast<unsigned char>(c);
    if (b >= 32 && b < 127) {
      out += c;
    } else {
      out += "<" + std::to_string(b) + ">";
    }
  }
  return out;
}

class UIFTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // Each test can leave handles open when it fails midway. Closing them all lets the next test
    // find handle 1 free, which OpeningTakesTheLowestFreeHandle relies on.
    for (int handle = 1; handle <= kMaxFileHandle; ++handle) {
      CloseFile(handle);
    }
  }

  // Opens a file holding exactly these bytes, positioned at its first byte.
  int OpenWith(const std::string& bytes) {
    const std::string path = folder_.File("raw.uif");
    WriteRaw(path, bytes);
    const int handle = OpenUIF(path, false, false);
    EXPECT_NE(handle, 0);
    // An empty file gets the version record on opening, which leaves the position after it at 21.
    // Any other file opens at its first byte.
    EXPECT_EQ(FilePosition(handle), bytes.empty() ? 21 : 0);
    return handle;
  }

  TempFolder folder_;
};

TEST_F(UIFTest, OpeningCreatesTheVersionRecordInAMissingOrEmptyFile) {
  for (const bool emptyFileThere : {false, true}) {
    for (const bool append : {false, true}) {
      const std::string path = folder_.File("new.uif");
      // This removes the file left by the previous round, so the missing-file rounds really start
      // without one.
      std::remove(path.c_str());
      if (emptyFileThere) {
        WriteRaw(path, "");
      }
      const int handle = OpenUIF(path, false, append);
      ASSERT_NE(handle, 0);
      // Opening also makes the new handle the file in use.
      EXPECT_EQ(UIFFileNumber(), handle);
      EXPECT_EQ(FilePosition(handle), 21) << emptyFileThere << append;
      CloseFile(handle);
      EXPECT_EQ(ReadRaw(path), kVersionRecord);
    }
  }
}

TEST_F(UIFTest, OpeningAnExistingFile) {
  struct Case {
    bool deleteFirst;
    bool append;
    std::int64_t position;
    std::string contents;
  };
  const std::string old = "x = 1\0"_b;
  // When deleteFirst is set, the old bytes are dropped whatever append says, and the file starts
  // over with the version record. Otherwise append only chooses between the start and the end of
  // the old bytes.
  const std::vector<Case> cases = {
      {false, false, 0, old},
      {false, true, static_cast<std::int64_t>(old.size()), old},
      {true, false, 21, kVersionRecord},
      {true, true, 21, kVersionRecord},
  };
  for (const Case& c : cases) {
    const std::string path = folder_.File("old.uif");
    WriteRaw(path, old);
    const int handle = OpenUIF(path, c.deleteFirst, c.append);
    ASSERT_NE(handle, 0);
    EXPECT_EQ(FilePosition(handle), c.position) << c.deleteFirst << c.append;
    CloseFile(handle);
    EXPECT_EQ(ReadRaw(path), c.contents) << c.deleteFirst << c.append;
  }
}

TEST_F(UIFTest, OpeningNeverShortensAFile) {
  const std::string path = folder_.File("long.uif");
  WriteRaw(path, "Key = a long value\0"_b);
  const int handle = OpenUIF(path, false, false);
  WriteUIFKey("K", std::string_view("v"), handle, {});
  CloseFile(handle);
  // The 6-byte record "K = v" plus its 0 byte overwrites the 6 bytes "Key = " in place. The rest
  // of the old record stays, and the file keeps its length.
  EXPECT_EQ(ReadRaw(path), "K = v\0a long value\0"_b);
}

TEST_F(UIFTest, AFailedOpenGivesZeroAndLeavesNoFileOpen) {
  // The three failures are a missing folder, a folder given as the path with deleteFirst set, and
  // an empty path. Handle 1 is still free afterwards, so none of them left a handle taken.
  EXPECT_EQ(OpenUIF(folder_.File("missing/folder.uif"), false, false), 0);
  EXPECT_EQ(OpenUIF(folder_.Path(), true, false), 0);
  EXPECT_EQ(OpenUIF("", false, false), 0);
  EXPECT_EQ(FreeFile(), 1);
}

TEST_F(UIFTest, OpeningTakesTheLowestFreeHandle) {
  OpenFile(1, folder_.File("taken"), FileMode::kBinary);
  const int handle = OpenUIF(folder_.File("a.uif"), false, false);
  EXPECT_EQ(handle, 2);
  EXPECT_EQ(UIFFileNumber(), 2);
}

TEST_F(UIFTest, RecordsAsWrittenAndReadBack) {
  struct Case {
    std::string key;
    std::string value;
    std::string bytes;  // as written, after the version record
    std::string keyBack;
    std::string valueBack;
  };
  // A value holding a 0 byte, or the one-byte value 1, is written counted. The form is the marker
  // 1, the length in decimal digits and a 0 byte, then the raw bytes with no closing 0. Plain
  // records keep spaces as written, but reading trims spaces around the key and the value.
  const std::vector<Case> cases = {
      {"a", "b", "\x61\x20\x3D\x20\x62\x00"_b, "a", "b"},
      {"Empty", "", "Empty = \0"_b, "Empty", ""},
      {"k", "\x78\x00\x79"_b, "k = \x01\x33\x00\x78\x00\x79"_b, "k", "\x78\x00\x79"_b},
      {"k", "\x01"_b, "k = \x01\x31\x00\x01"_b, "k", "\x01"_b},
      {"k", "ab\0"_b,
       "k = \x01\x33\x00"
       "ab\0"_b,
       "k", "ab\0"_b},
      {"k", "  spaced  ", "k =   spaced  \0"_b, "k", "spaced"},
      {"k", "a=b = c", "k = a=b = c\0"_b, "k", "a=b = c"},
      {" padded key ", "v", " padded key  = v\0"_b, "padded key", "v"},
      {"", "v", " = v\0"_b, "", "v"},
      {"k", std::string(12, '\0'),
       "k = \x01"
       "12\0"_b +
           std::string(12, '\0'),
       "k", std::string(12, '\0')},
  };
  for (const Case& c : cases) {
    const std::string path = folder_.File("rec.uif");
    std::remove(path.c_str());
    const int handle = OpenUIF(path, false, false);
    ASSERT_NE(handle, 0);
    // Handle 0 means the file in use, which is the one OpenUIF just opened.
    WriteUIFKey(c.key, std::string_view(c.value), 0, {});
    WriteUIFKey("next", std::string_view("n"), 0, {});
    // Position 21 is the first byte after the version record.
    SeekFile(handle, 21);
    std::string key;
    std::string value = "unchanged";
    ReadUIFKey(key, value, 0, {});
    EXPECT_EQ(key, c.keyBack) << Shown(c.bytes);
    EXPECT_EQ(value, c.valueBack) << Shown(c.bytes);
    // The next record starts right after this one.
    ReadUIFKey(key, value, 0, {});
    EXPECT_EQ(key, "next") << Shown(c.bytes);
    EXPECT_EQ(value, "n");
    CloseFile(handle);
    // The comparison goes through Shown so that a failure prints the 0 and 1 bytes.
    EXPECT_EQ(Shown(ReadRaw(path)), Shown(kVersionRecord + c.bytes + "next = n\0"_b));
  }
}

TEST_F(UIFTest, IntegersAndSectionsAsWritten) {
  const std::string path = folder_.File("forms.uif");
  const int handle = OpenUIF(path, false, false);
  WriteUIFKey("Loop", static_cast<std::int32_t>(-1), 0, {});
  WriteUIFKey("Zero", static_cast<std::int32_t>(0), 0, {});
  WriteUIFSection("Main", 0);
  // The header is the version record again, written at the current position. That is why it
  // appears at the end of the file here.
  WriteUIFHeader(0);
  CloseFile(handle);
  EXPECT_EQ(ReadRaw(path), kVersionRecord + "Loop = \x2D\x31\0Zero = \x30\0[Main]\0"_b + kVersionRecord);
}

// Hand-made bytes, as a damaged or edited file may hold them. Each case reads
// every record of the file; a record is (key, value after the call), and the
// value variable holds "unchanged" before the first call only.
TEST_F(UIFTest, ReadingRecordsOfEveryShape) {
  using Record = std::pair<std::string, std::string>;
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<Record> records;
  };
  const std::vector<Case> cases = {
      {"section keeps the value", "[Main]\0"_b, {{"[Main]", "unchanged"}}},
      {"record without =", "  just a key  \0k = v\0"_b, {{"just a key", "unchanged"}, {"k", "v"}}},
      {"CR in front is dropped", "\rk = v\0"_b, {{"k", "v"}}},
      {"CR LF in front keeps the LF", "a = 1\0\r\nk = v\0"_b, {{"a", "1"}, {"\nk", "v"}}},
      {"LF in front joins the key", "\nk = v\0"_b, {{"\nk", "v"}}},
      {"lone 0 joins the next record", "\0k = v\0"_b, {{"\0k"_b, "v"}}},
      {"tabs are not trimmed", "\tk\t=\tv\t\0"_b, {{"\tk\t", "\tv\t"}}},
      {"last record without its 0", "a = 1\0k = v"_b, {{"a", "1"}, {"k", "v"}}},
      {"counted cut short",
       "k = \x01"
       "5\0ab"_b,
       {{"k", "ab"}}},
      {"counted at the bound",
       "k = \x01"
       "429496729\0abc"_b,
       {{"k", "abc"}}},
      // The tenth digit takes the count past the bound: empty key and value,
      // and what follows the digit is read as further records.
      {"count above the bound",
       "k = \x01"
       "4294967290\0n = v\0"_b,
       {{"", ""}, {"\0n"_b, "v"}}},
      {"count digits run on",
       "k = \x01"
       "99999999999999999999\0"_b,
       {{"", ""}, {"99999999999", ""}}},
      {"empty length field", "k = \x01\0n = v\0"_b, {{"k", ""}, {"n", "v"}}},
      // Never written: a counted record without "=" gives its text as the key.
      {"counted without =",
       " name \x01"
       "2\0xyn = v\0"_b,
       {{"name", "xy"}, {"n", "v"}}},
      // Never written: a length field with other bytes than digits gives an
      // empty value; "-" makes the count negative, so no bytes are counted.
      {"length field with a sign", "k = \x01-\0n = v\0"_b, {{"k", ""}, {"n", "v"}}},
      // "1" then ":" (58) counts 1 * 10 + 10 = 20 bytes, passed over.
      {"length field with a colon",
       "k = \x01"
       "1:\0"
       "01234567890123456789n = v\0"_b,
       {{"k", ""}, {"n", "v"}}},
      {"marker as the first byte",
       "\x01"
       "3\0abc"_b,
       {{"\x01"
         "3"_b,
         "unchanged"},
        {"abc", "unchanged"}}},
      {"marker alone", "\x01"_b, {{"", ""}}},
  };
  for (const Case& c : cases) {
    const int handle = OpenWith(c.bytes);
    std::string key;
    std::string value = "unchanged";
    std::vector<Record> got;
    // Each call must move the position forward. The assertion ends the case rather than looping
    // forever on bytes the reader would not pass.
    while (!AtEndOfFile(handle)) {
      const std::int64_t before = FilePosition(handle);
      ReadUIFKey(key, value, 0, {});
      ASSERT_GT(FilePosition(handle), before) << c.what;
      got.emplace_back(key, value);
    }
    ASSERT_EQ(got.size(), c.records.size()) << c.what;
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(Shown(got[i].first), Shown(c.records[i].first)) << c.what << " #" << i;
      EXPECT_EQ(Shown(got[i].second), Shown(c.records[i].second)) << c.what << " #" << i;
    }
    CloseFile(handle);
  }
}

TEST_F(UIFTest, ReadingAtTheEndGivesAnEmptyKeyAndKeepsTheValue) {
  // Opening a new file with append leaves the position at its end, after the version record.
  const int handle = OpenUIF(folder_.File("end.uif"), false, true);
  std::string key = "old key";
  std::string value = "old value";
  ReadUIFKey(key, value, handle, {});
  EXPECT_EQ(key, "");
  EXPECT_EQ(value, "old value");
}

TEST_F(UIFTest, APositiveHandleBecomesTheFileInUse) {
  const int first = OpenUIF(folder_.File("1.uif"), false, false);
  const int second = OpenUIF(folder_.File("2.uif"), false, false);
  ASSERT_EQ(UIFFileNumber(), second);
  // A positive handle changes the file in use, so the next call with handle 0 still writes to the
  // first file. The second file keeps only its version record.
  WriteUIFKey("to", std::string_view("first"), first, {});
  EXPECT_EQ(UIFFileNumber(), first);
  WriteUIFKey("also", std::string_view("first"), 0, {});
  CloseFile(first);
  CloseFile(second);
  EXPECT_EQ(ReadRaw(folder_.File("1.uif")), kVersionRecord + "to = first\0also = first\0"_b);
  EXPECT_EQ(ReadRaw(folder_.File("2.uif")), kVersionRecord);
}

TEST_F(UIFTest, FileFailuresReachTheCaller) {
  const int handle = OpenUIF(folder_.File("x.uif"), false, false);
  // The handle is closed, but it is still the file in use. Every call with handle 0 therefore
  // reaches a closed file and must throw Error.
  CloseFile(handle);
  std::string key;
  std::string value;
  EXPECT_THROW(WriteUIFKey("k", std::string_view("v"), 0, {}), Error);
  EXPECT_THROW(WriteUIFSection("s", 0), Error);
  EXPECT_THROW(ReadUIFKey(key, value, 0, {}), Error);
}

TEST_F(UIFTest, ScrambleMatchesItsDefinition) {
  // Position 1 takes the pass word's second byte ("y", 0x79): 0x41 ^ 0x79 = 0x38.
  // Position 2 takes its first ("x", 0x78): 0x38 ^ 0x42 ^ 0x78 = 0x02.
  std::string text = "AB";
  ScrambleUIF(text, "xy");
  EXPECT_EQ(text, "\x38\x02"_b);
  // A one-byte pass word serves every position: 0x41 ^ 0x20 = 0x61, 0x61 ^ 0x41 ^ 0x20 = 0x00.
  text = "AA";
  ScrambleUIF(text, " ");
  EXPECT_EQ(text, "\x61\x00"_b);
}

TEST_F(UIFTest, UnscrambleUndoesScramble) {
  std::string everyByte;
  for (int b = 0; b < 256; ++b) {
    everyByte += static_cast<char>(b);
  }
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Form.Top 1234", "k"},              // one byte
      {"abc", "a much longer pass word"},  // longer than the text
      {"same", "SAME"},                    // as long as the text
      {"\0\1\0\1 x"_b, "\0"_b},            // zero bytes on both sides
      {everyByte, "\xff\x80\x01"_b},
      {"", "pw"},
  };
  for (const auto& [original, passWord] : cases) {
    std::string text = original;
    ScrambleUIF(text, passWord);
    ASSERT_EQ(text.size(), original.size());
    // Texts of two or more bytes must come out changed. The empty text is only checked for its
    // size and its return.
    if (original.size() > 1) {
      EXPECT_NE(text, original) << Shown(original);
    }
    UnscrambleUIF(text, passWord);
    EXPECT_EQ(Shown(text), Shown(original)) << Shown(passWord);
  }
}

TEST_F(UIFTest, AnEmptyPassWordToTheTransformIsRefused) {
  std::string text = "x";
  // Both directions throw Error on an empty pass word, whatever the text.
  EXPECT_THROW(ScrambleUIF(text, ""), Error);
  EXPECT_THROW(UnscrambleUIF(text, ""), Error);
}

TEST_F(UIFTest, PassWordValuesRoundTrip) {
  struct Case {
    const char* key;
    std::string value;
    std::string passWord;
  };
  // "A" with pass word "A" scrambles to the byte 0, so the counted layout is chosen.
  const std::vector<Case> cases = {
      {"zero", "A", "A"},
      {"plain", "AB", "xy"},
      {"text", "a longer secret", "pw"},
      {"binary", "\0\1\2"_b, "key"},
  };
  const std::string path = folder_.File("pw.uif");
  const int handle = OpenUIF(path, false, false);
  for (const Case& c : cases) {
    WriteUIFKey(c.key, std::string_view(c.value), 0, c.passWord);
  }
  SeekFile(handle, 21);
  // The counted record of "zero" takes 11 bytes: 7 for "zero = ", the marker, the digit 1, its 0
  // byte and the scrambled 0 byte. The plain record of "plain" takes 11 more: 8 for "plain = ",
  // two scrambled bytes and the closing 0. That makes 22 bytes.
  EXPECT_EQ(Shown(ReadBytes(handle, 22)), Shown("zero = \x01"
                                                "1\0\0plain = \x38\x02\0"_b));
  SeekFile(handle, 21);
  for (const Case& c : cases) {
    std::string key;
    std::string value;
    // Reading with the same pass word unscrambles the value. The plain and counted layouts both
    // come back to the original bytes.
    ReadUIFKey(key, value, 0, c.passWord);
    EXPECT_EQ(key, c.key);
    EXPECT_EQ(Shown(value), Shown(c.value)) << c.key;
  }
}

}  // namespace
}  // namespace tw
