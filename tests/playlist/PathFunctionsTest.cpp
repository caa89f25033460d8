#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "common/Error.h"
#include "playlist/PathFunctions.h"

namespace tw::MdlCodice {
namespace {

struct PathCase {
  std::string text;
  std::string folder;
  std::string fileName;
  std::string extension;
};

class PathFunctions : public ::testing::TestWithParam<PathCase> {};

TEST_P(PathFunctions, SplitWithTheBackwardScan) {
  const PathCase& c = GetParam();
  EXPECT_EQ(FolderOf(c.text), c.folder);
  EXPECT_EQ(FileNameOf(c.text), c.fileName);
  EXPECT_EQ(ExtensionOf(c.text), c.extension);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PathFunctions,
    ::testing::Values(PathCase{"/Music/song.mid", "/Music/", "song.mid", ".MID"},
                      PathCase{"/Music/Song.Mid", "/Music/", "Song.Mid", ".MID"},
                      // The scan stops at the first character, so a file in the
                      // root keeps its "/" in its name.
                      PathCase{"/song.mid", "/", "/song.mid", ".MID"},
                      // A separator that ends the text is never examined.
                      PathCase{"/a/Music/", "/a/", "Music/", "/A/MUSIC/"},
                      PathCase{"/dir.x/file", "/dir.x/", "file", ".X/FILE"},
                      PathCase{"/docs/README", "/docs/", "README", "/DOCS/README"},
                      PathCase{"song.mid", "s", "song.mid", ".MID"}, PathCase{"file.", "f", "file.", "FILE."},
                      PathCase{"/abc", "/", "/abc", "/ABC"}, PathCase{"ab", "a", "ab", "AB"},
                      // A selection in the root joins with a second "/".
                      PathCase{"//a.mid", "//", "a.mid", ".MID"},
                      // Only ASCII letters change case; other bytes stay.
                      PathCase{"/M\xc3\xbc/\xc3\xa9.mid", "/M\xc3\xbc/", "\xc3\xa9.mid", ".MID"},
                      PathCase{"/x/\xc3\xa9", "/x/", "\xc3\xa9", "/X/\xc3\xa9"}));

TEST(PathFunctionsDomain, ShortAndOverlongTextsFail) {
  struct Case {
    std::string text;
    int error;
  };
  const Case cases[] = {
      {"", kErrInvalidArgument}, {"a", kErrInvalidArgument}, {std::string(32768, 'a'), kErrOverflow}};
  for (const Case& c : cases) {
    for (auto* function : {&FolderOf, &FileNameOf, &ExtensionOf}) {
      try {
        function(c.text);
        ADD_FAILURE() << "no error for a text of " << c.text.size() << " bytes";
      } catch (const Error& e) {
        EXPECT_EQ(e.Number(), c.error) << "text of " << c.text.size() << " bytes";
      }
    }
  }
  // Built by append: g++ 12 sees "/" + a long string as an overread (a false -Warray-bounds).
  std::string longest("/");
  longest.append(32766, 'a');
  EXPECT_EQ(FileNameOf(longest), longest);
}

// Runs in a working folder and goes back to the one it found.
class InFolder {
 public:
  explicit InFolder(const std::string& folder) : old_(4096, '\0') {
    if (::getcwd(old_.data(), old_.size()) == nullptr) {
      ADD_FAILURE() << "no working folder";
    }
    old_.resize(old_.find('\0'));
    EXPECT_EQ(::chdir(folder.c_str()), 0) << folder;
  }
  ~InFolder() { EXPECT_EQ(::chdir(old_.c_str()), 0); }
  InFolder(const InFolder&) = delete;
  InFolder& operator=(const InFolder&) = delete;

 private:
  std::string old_;
};

TEST(AbsolutePath, JoinsARelativeNameToTheWorkingFolder) {
  struct Case {
    std::string folder;
    std::string name;
    std::string absolute;
  };
  const Case cases[] = {
      {"/usr/share", "song.mid", "/usr/share/song.mid"},
      {"/usr/share", "sub/song.mid", "/usr/share/sub/song.mid"},
      // Nothing is tidied: the bytes named are the bytes given.
      {"/usr/share", "./song.mid", "/usr/share/./song.mid"},
      {"/usr/share", "../song.mid", "/usr/share/../song.mid"},
      // The root joins without a second "/".
      {"/", "song.mid", "/song.mid"},
      {"/usr/share", "/music/song.mid", "/music/song.mid"},
      {"/usr/share", "", ""},
      {"/usr/share", "\xe9t\xe9.mid", "/usr/share/\xe9t\xe9.mid"},
  };
  for (const Case& c : cases) {
    InFolder in(c.folder);
    EXPECT_EQ(AbsolutePath(c.name), c.absolute) << c.folder << " + " << c.name;
  }
}

TEST(AbsolutePath, AWorkingFolderRemovedLeavesTheNameAsGiven) {
  std::string folder = ::testing::TempDir() + "tw-absolute-XXXXXX";
  ASSERT_NE(::mkdtemp(folder.data()), nullptr);
  InFolder in(folder);
  ASSERT_EQ(::rmdir(folder.c_str()), 0);
  EXPECT_EQ(AbsolutePath("song.mid"), "song.mid");
  EXPECT_EQ(AbsolutePath("/music/song.mid"), "/music/song.mid");
}

}  // namespace
}  // namespace tw::MdlCodice
