/*
 * Exercises the handle-based file layer: handles run from 1 to kMaxFileHandle with FreeFile
 * choosing the lowest free one, binary mode creates or keeps a file for reading, writing and
 * seeking, output mode empties the file and writes CRLF lines, and each failure raises a tw::Error
 * whose description names the file or the handle. Every test gets a fresh TempFolder, and TearDown
 * closes every handle so that no open file carries into the next test. The disk-full case runs in
 * a forked child under a file-size limit.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <functional>
#include <optional>
#include <vector>

#include "common/Error.h"
#include "platform/files/Files.h"
#include "support/OrdinaryUser.h"
#include "support/TempFolder.h"

namespace tw {
namespace {

using test::ReadRaw;
using test::TempFolder;
using test::WriteRaw;

// Runs body and gives the number of the tw::Error it raised (0 for none).
template <typename Body>
int ErrorNumberOf(Body body, std::string* description = nullptr) {
  // Only tw::Error is caught; any other exception escapes and fails the test.
  try {
    body();
  } catch (const Error& error) {
    // description is optional; callers that check only the number pass nothing.
    if (description != nullptr) {
      *description = error.Description();
    }
    return error.Number();
  }
  return 0;
}

class FilesTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // This calls CloseFile on handles that are not open as well, resetting the whole shared handle
    // table.
    for (int handle = 1; handle <= kMaxFileHandle; ++handle) {
      CloseFile(handle);
    }
  }
  TempFolder folder_;
};

TEST_F(FilesTest, FreeFileGivesTheLowestHandleNotInUse) {
  EXPECT_EQ(FreeFile(), 1);
  for (const char* name : {"a", "b", "c"}) {
    OpenFile(FreeFile(), folder_.File(name), FileMode::kBinary);
  }
  EXPECT_EQ(FreeFile(), 4);
  // Closing handle 2 opens a gap below 4, so the lowest free handle is 2 again.
  CloseFile(2);
  EXPECT_EQ(FreeFile(), 2);
  EXPECT_FALSE(IsFileOpen(2));
  EXPECT_TRUE(IsFileOpen(3));
  // FileName gives back the path exactly as it was opened.
  EXPECT_EQ(FileName(3), folder_.File("c"));
}

TEST_F(FilesTest, EveryHandleInUseIsTooManyFiles) {
  for (int handle = 1; handle <= kMaxFileHandle; ++handle) {
    OpenFile(handle, folder_.File("f" + std::to_string(handle)), FileMode::kBinary);
  }
  // With all kMaxFileHandle handles taken, FreeFile raises instead of returning a handle out of
  // range.
  EXPECT_EQ(ErrorNumberOf([] { FreeFile(); }), kErrTooManyFiles);
}

TEST_F(FilesTest, BinaryModeCreatesAMissingFileAndReadsWritesSeeks) {
  const std::string path = folder_.File("data.bin");
  OpenFile(7, path, FileMode::kBinary);
  EXPECT_TRUE(FileExists(path));
  EXPECT_EQ(FileLength(7), 0);
  EXPECT_TRUE(AtEndOfFile(7));

  // The embedded zero byte shows that writes go by length and do not stop at a terminator; five
  // bytes leave the position at the end.
  WriteBytes(7, std::string("ab\0cd", 5));
  EXPECT_EQ(FileLength(7), 5);
  EXPECT_EQ(FilePosition(7), 5);
  EXPECT_TRUE(AtEndOfFile(7));

  // From position 1 the reads give 'b' and then the zero byte, leaving the position at 3, where
  // the X overwrites 'c'.
  SeekFile(7, 1);
  EXPECT_FALSE(AtEndOfFile(7));
  EXPECT_EQ(ReadByte(7), 'b');
  EXPECT_EQ(ReadByte(7), 0);
  // A write in the middle overwrites and never shortens; a read after it sees it.
  WriteBytes(7, "X");
  SeekFile(7, 0);
  // A count of 100 on a five-byte file returns just the five bytes and leaves the file at its end.
  EXPECT_EQ(ReadBytes(7, 100), std::string("ab\0Xd", 5));
  EXPECT_TRUE(AtEndOfFile(7));
  CloseFile(7);
  // ReadRaw reads outside the handle layer, so this proves the bytes were on disk after the close.
  EXPECT_EQ(ReadRaw(path), std::string("ab\0Xd", 5));
}

TEST_F(FilesTest, BinaryModeKeepsAnExistingFile) {
  const std::string path = folder_.File("keep.bin");
  WriteRaw(path, "hello");
  OpenFile(1, path, FileMode::kBinary);
  EXPECT_EQ(FileLength(1), 5);
  EXPECT_EQ(FilePosition(1), 0);
  EXPECT_EQ(ReadBytes(1, 2), "he");
  EXPECT_EQ(ReadBytes(1, 0), "");
  // A count far beyond the file gives the bytes that are there.
  EXPECT_EQ(ReadBytes(1, 429496729), "llo");
}

TEST_F(FilesTest, ReadingLongFilesAcrossBlocks) {
  const std::string path = folder_.File("long.bin");
  std::string bytes;
  // The values i * 7 % 251 differ from byte to byte, so a lost or repeated byte in the
  // byte-by-byte loop shows as a mismatch.
  for (int i = 0; i < 10000; ++i) {
    bytes += static_cast<char>(i * 7 % 251);
  }
  WriteRaw(path, bytes);
  OpenFile(1, path, FileMode::kBinary);
  std::string back;
  while (!AtEndOfFile(1)) {
    back += static_cast<char>(ReadByte(1));
  }
  EXPECT_EQ(back, bytes);
  // Reading 20 bytes from 4090 spans offset 4096, so a read across that boundary is checked after
  // a seek back.
  SeekFile(1, 4090);
  EXPECT_EQ(ReadBytes(1, 20), bytes.substr(4090, 20));
}

TEST_F(FilesTest, WritingPastTheEndFillsTheGapWithZeros) {
  const std::string path = folder_.File("gap.bin");
  OpenFile(1, path, FileMode::kBinary);
  // Seeking past the end of an empty file is allowed and counts as end of file; the write at 3
  // fills offsets 0 to 2 with zeros.
  SeekFile(1, 3);
  EXPECT_TRUE(AtEndOfFile(1));
  WriteBytes(1, "z");
  CloseFile(1);
  EXPECT_EQ(ReadRaw(path), std::string("\0\0\0z", 4));
}

TEST_F(FilesTest, OutputModeEmptiesTheFileAndPrintsLinesWithCrLf) {
  const std::string path = folder_.File("list.m3u");
  WriteRaw(path, "old content that is longer");
  // Output mode truncates the 26 bytes of old content when it opens.
  OpenFile(1, path, FileMode::kOutput);
  EXPECT_EQ(FileLength(1), 0);
  PrintLine(1, "/a.mid");
  // An empty line still writes CRLF, while WriteBytes adds no line end, so the file ends in a bare
  // x.
  PrintLine(1, "");
  WriteBytes(1, "x");
  std::string description;
  // Output mode is write-only: a read raises kErrBadFileMode, and the description names the path.
  EXPECT_EQ(ErrorNumberOf([] { ReadByte(1); }, &description), kErrBadFileMode);
  EXPECT_NE(description.find(path), std::string::npos);
  CloseFile(1);
  EXPECT_EQ(ReadRaw(path), "/a.mid\r\n\r\nx");
}

TEST_F(FilesTest, ReadingPastTheEndNamesTheFile) {
  const std::string path = folder_.File("short.bin");
  WriteRaw(path, "a");
  OpenFile(1, path, FileMode::kBinary);
  // The first read takes the only byte, so the second is past the end.
  ReadByte(1);
  std::string description;
  EXPECT_EQ(ErrorNumberOf([] { ReadByte(1); }, &description), kErrInputPastEnd);
  EXPECT_NE(description.find(path), std::string::npos);
}

TEST_F(FilesTest, FailuresRaiseTheirErrors) {
  const std::string missingFolder = folder_.File("none/x.bin");
  const std::string present = folder_.File("present.bin");
  WriteRaw(present, "p");
  // Handle 2 is held open so that opening it again hits kErrFileAlreadyOpen.
  OpenFile(2, present, FileMode::kBinary);

  struct Case {
    const char* what;
    std::function<void()> body;
    int number;
    std::string named;  // a text the description must hold
  };
  // Path failures name the path and bad handles name the handle number; an empty named text
  // matches any description. Deleting a folder counts as a missing file, matching FileExists
  // treating a folder as no file.
  const std::vector<Case> cases = {
      {"folder missing", [&] { OpenFile(1, missingFolder, FileMode::kBinary); }, kErrPathNotFound,
       missingFolder},
      {"empty name", [] { OpenFile(1, "", FileMode::kOutput); }, kErrBadFileNameOrNumber, ""},
      {"a folder", [&] { OpenFile(1, folder_.Path(), FileMode::kBinary); }, kErrPathFileAccess,
       folder_.Path()},
      {"handle in use", [&] { OpenFile(2, present, FileMode::kBinary); }, kErrFileAlreadyOpen, present},
      {"handle 0", [&] { OpenFile(0, present, FileMode::kBinary); }, kErrBadFileNameOrNumber, "0"},
      {"handle too high", [&] { OpenFile(kMaxFileHandle + 1, present, FileMode::kBinary); },
       kErrBadFileNameOrNumber, ""},
      {"read closed", [] { ReadByte(9); }, kErrBadFileNameOrNumber, "9"},
      {"write closed", [] { WriteBytes(9, "x"); }, kErrBadFileNameOrNumber, "9"},
      {"length closed", [] { FileLength(9); }, kErrBadFileNameOrNumber, "9"},
      {"end closed", [] { AtEndOfFile(9); }, kErrBadFileNameOrNumber, "9"},
      {"delete missing", [&] { DeleteFile(folder_.File("nothing")); }, kErrFileNotFound,
       folder_.File("nothing")},
      {"delete a folder", [&] { DeleteFile(folder_.Path()); }, kErrFileNotFound, folder_.Path()},
  };
  for (const Case& c : cases) {
    std::string description;
    EXPECT_EQ(ErrorNumberOf(c.body, &description), c.number) << c.what;
    EXPECT_NE(description.find(c.named), std::string::npos) << c.what << ": " << description;
  }
  // A failed open leaves its handle free.
  EXPECT_FALSE(IsFileOpen(1));
}

// A file that may only be read is refused for reading and writing, never
// opened for reading alone (a settings file would be applied and later
// replaced). The superuser, whom the system would let write it, is refused
// too; an ordinary user is refused by the system itself.
TEST_F(FilesTest, AFileThatMayOnlyBeReadIsRefusedAndLeftAlone) {
  ::chmod(folder_.Path().c_str(), 0777);
  const std::string path = folder_.File("readonly.uif");
  WriteRaw(path, "abc");
  ::chmod(path.c_str(), 0444);
  // The first pass runs as whoever runs the tests, possibly the superuser, and the second as an
  // ordinary user.
  for (const bool ordinaryUser : {false, true}) {
    SCOPED_TRACE(ordinaryUser ? "as an ordinary user" : "as the user running the tests");
    // The ordinary-user switch lives only in the second pass; the reset below ends it before the
    // file is read back.
    std::optional<test::OrdinaryUser> user;
    if (ordinaryUser) {
      user.emplace();
      if (!user->Ready()) {
        GTEST_SKIP() << "the superuser cannot act as an ordinary user here";
      }
    }
    // Binary mode opens for reading and writing, so it is refused as well, not opened for reading
    // only.
    for (const FileMode mode : {FileMode::kBinary, FileMode::kOutput}) {
      std::string description;
      EXPECT_EQ(ErrorNumberOf([&] { OpenFile(1, path, mode); }, &description), kErrPermissionDenied);
      EXPECT_EQ(description, "Accesso negato al file " + path + ".");
      EXPECT_FALSE(IsFileOpen(1));
    }
    // CheckWritable gives the same refusal without opening anything.
    EXPECT_EQ(ErrorNumberOf([&] { CheckWritable(path); }), kErrPermissionDenied);
    user.reset();
    // The content is still abc after every refused open, so no mode truncated it.
    EXPECT_EQ(ReadRaw(path), "abc");
  }
}

TEST_F(FilesTest, ExistsAndDelete) {
  const std::string path = folder_.File("gone.bin");
  EXPECT_FALSE(FileExists(path));
  // A folder is not a file, and an empty name is simply not found rather than an error.
  EXPECT_FALSE(FileExists(folder_.Path()));
  EXPECT_FALSE(FileExists(""));
  WriteRaw(path, "x");
  EXPECT_TRUE(FileExists(path));
  DeleteFile(path);
  EXPECT_FALSE(FileExists(path));
}

// The file-size limit makes the kernel refuse a write as a full disk would. It
// is set in a child process so that nothing else in this test run feels it.
TEST_F(FilesTest, AWriteTheDiskRefusesIsDiskFull) {
  const std::string path = folder_.File("full.bin");
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Without this, SIGXFSZ would kill the child when the limit is passed; ignored, the write
    // fails with an error code instead.
    std::signal(SIGXFSZ, SIG_IGN);
    // A limit of 4 bytes is less than the 20-byte write below.
    const rlimit limit{4, 4};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    OpenFile(1, path, FileMode::kBinary);
    // The child reports through its exit status, 0 for kErrDiskFull; _exit ends it without running
    // the exit handlers it shares with the parent.
    const int number = ErrorNumberOf([] { WriteBytes(1, "more than four bytes"); });
    ::_exit(number == kErrDiskFull ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // A child killed by a signal instead of exiting fails here.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace tw
