/*
 * Unit tests for the MdlCodice playlist entry store, run against a fake window that records its
 * rows. Entries are numbered from 1 and must stay in step with the window's rows, one row per
 * entry in the same order. ResetForTests runs before and after each test because the store is
 * module-level state shared by every test. The cases cover adding single paths and NUL-separated
 * selections, the derived name and upper-cased extension, clearing, refused paths, the 32767-entry
 * limit, removal, and resolving relative paths against PlaylistFolder.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/Error.h"
#include "playlist/Fakes.h"
#include "playlist/MdlCodice.h"

namespace tw::MdlCodice {
namespace {

using test::CallLog;
using test::EntryPaths;
using test::FakePlaylistWindow;

class Entries : public ::testing::Test {
 protected:
  void SetUp() override { ResetForTests(); }
  void TearDown() override { ResetForTests(); }

  // Declared before window_ so it is constructed first, since window_ is built from it.
  CallLog log_;
  FakePlaylistWindow window_{log_};
};

// Name is the text after the last slash; Extension is its dot suffix in upper case, so ".Mid"
// becomes ".MID".
TEST_F(Entries, AddEntryFillsNameExtensionAndRow) {
  AddEntry(window_, "/Music/Song.Mid");
  AddEntry(window_, "sub/b.rmi");
  ASSERT_EQ(EntryCount, 2);
  EXPECT_EQ(Entry(1).Name, "Song.Mid");
  EXPECT_EQ(Entry(1).Extension, ".MID");
  EXPECT_EQ(Entry(2).Path, "sub/b.rmi");
  EXPECT_EQ(Entry(2).Name, "b.rmi");
  EXPECT_EQ(Entry(2).Extension, ".RMI");
  EXPECT_EQ(window_.rows, (std::vector<std::string>{"Song.Mid", "b.rmi"}));
}

TEST_F(Entries, SelectionsAppendInTheirOrderAfterTheRowsThere) {
  struct Case {
    std::string selection;
    std::vector<std::string> paths;
    std::vector<std::string> names;
  };
  // Each selection is the folder followed by the names, NUL-separated, and each path is folder +
  // "/" + name. The lengths 18, 20 and 13 include the embedded NULs.
  const Case cases[] = {
      {std::string("/Music\0a.mid\0b.rmi", 18), {"/Music/a.mid", "/Music/b.rmi"}, {"a.mid", "b.rmi"}},
      {std::string("/M\0c.mid\0a.mid\0b.mid", 20),
       {"/M/c.mid", "/M/a.mid", "/M/b.mid"},
       {"c.mid", "a.mid", "b.mid"}},
      // The root folder ends in its separator, and one more joins the name.
      {std::string("/\0a.mid\0b.mid", 13), {"//a.mid", "//b.mid"}, {"a.mid", "b.mid"}},
  };
  for (const Case& c : cases) {
    ResetForTests();
    window_.rows.clear();
    // An existing entry shows that a selection appends rather than replaces.
    AddEntry(window_, "/old/x.mid");
    AddSelectedFiles(window_, c.selection);
    std::vector<std::string> paths = c.paths;
    paths.insert(paths.begin(), "/old/x.mid");
    std::vector<std::string> rows = c.names;
    rows.insert(rows.begin(), "x.mid");
    EXPECT_EQ(EntryPaths(), paths);
    EXPECT_EQ(window_.rows, rows);
  }
}

TEST_F(Entries, SelectedFilesGetTheirOwnExtensions) {
  AddSelectedFiles(window_, std::string("/Music\0a.mid\0b.rmi", 18));
  EXPECT_EQ(Entry(1).Extension, ".MID");
  EXPECT_EQ(Entry(2).Extension, ".RMI");
}

TEST_F(Entries, AddingAfterEmptyingDropsTheOldElements) {
  for (const char* path : {"/a/1.mid", "/a/2.mid", "/a/3.mid"}) {
    AddEntry(window_, path);
  }
  ClearEntries(window_);
  EXPECT_EQ(EntryCount, 0);
  EXPECT_TRUE(window_.rows.empty());
  AddEntry(window_, "/b/new.mid");
  EXPECT_EQ(EntryCount, 1);
  // The storage holds one element, not four, so clearing dropped the old elements rather than only
  // resetting the count.
  ASSERT_EQ(MdlCodice::Entries.size(), 1u);
  EXPECT_EQ(Entry(1).Path, "/b/new.mid");
  // Entry beyond EntryCount throws Error even though the old third element once existed.
  EXPECT_THROW(Entry(2), Error);
}

// A one-character path fails before anything changes, so entry i stays row
// i - 1 and the next entry lands in its right place.
TEST_F(Entries, ARefusedPathLeavesListAndRowsInStep) {
  AddEntry(window_, "/a/1.mid");
  for (const std::string bad : {"x", ""}) {
    try {
      AddEntry(window_, bad);
      ADD_FAILURE() << "'" << bad << "' was added";
    } catch (const Error& e) {
      EXPECT_EQ(e.Number(), kErrInvalidArgument);
    }
    // Count, storage and rows are checked separately, since a failure part-way would leave them
    // out of step.
    EXPECT_EQ(EntryCount, 1);
    EXPECT_EQ(MdlCodice::Entries.size(), 1u);
    EXPECT_EQ(window_.rows.size(), 1u);
  }
  AddEntry(window_, "/a/2.mid");
  EXPECT_EQ(Entry(2).Name, window_.rows.at(1));
}

TEST_F(Entries, The32768thEntryOverflowsBeforeAnythingChanges) {
  // The same path 32767 times is accepted, so duplicates are not refused.
  for (int i = 0; i < 32767; ++i) {
    AddEntry(window_, "/a.mid");
  }
  ASSERT_EQ(EntryCount, 32767);
  try {
    AddEntry(window_, "/b.mid");
    ADD_FAILURE() << "the 32768th entry was added";
  } catch (const Error& e) {
    EXPECT_EQ(e.Number(), kErrOverflow);
  }
  EXPECT_EQ(EntryCount, 32767);
  EXPECT_EQ(MdlCodice::Entries.size(), 32767u);
  EXPECT_EQ(window_.rows.size(), 32767u);
}

// Removing an entry moves the ones after it down, row and entry alike; an
// emptied list keeps its storage until the next entry replaces it.
TEST_F(Entries, RemoveEntryMovesTheLaterEntriesDownWithTheirRows) {
  struct Case {
    std::vector<std::string> names;
    int index;
    std::vector<std::string> left;
    std::size_t storage;
  };
  const Case cases[] = {
      {{"A.mid", "B.mid", "C.mid", "D.mid"}, 1, {"B.mid", "C.mid", "D.mid"}, 3},
      {{"A.mid", "B.mid", "C.mid", "D.mid"}, 3, {"A.mid", "B.mid", "D.mid"}, 3},
      {{"A.mid", "B.mid", "C.mid", "D.mid"}, 4, {"A.mid", "B.mid", "C.mid"}, 3},
      {{"A.mid"}, 1, {}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    ResetForTests();
    window_.rows.clear();
    for (const std::string& name : c.names) AddEntry(window_, "/m/" + name);
    RemoveEntry(window_, c.index);
    std::vector<std::string> names;
    for (int i = 1; i <= EntryCount; ++i) names.push_back(Entry(i).Name);
    EXPECT_EQ(names, c.left);
    EXPECT_EQ(window_.rows, c.left);
    // Storage shrinks with each removal except when the last entry goes: then one slot stays while
    // EntryCount is 0.
    EXPECT_EQ(MdlCodice::Entries.size(), c.storage);
  }
  // The entry left in storage by the last case is replaced, not added after.
  AddEntry(window_, "/m/new.mid");
  EXPECT_EQ(EntryCount, 1);
  EXPECT_EQ(Entry(1).Name, "new.mid");
}

TEST_F(Entries, RemoveEntryOutsideTheListChangesNothing) {
  AddEntry(window_, "/m/a.mid");
  AddEntry(window_, "/m/b.mid");
  // Zero, one past the end and a negative index are all refused with the same error.
  for (int index : {0, 3, -1}) {
    try {
      RemoveEntry(window_, index);
      ADD_FAILURE() << index << " was removed";
    } catch (const Error& e) {
      EXPECT_EQ(e.Number(), kErrSubscriptOutOfRange);
    }
  }
  EXPECT_EQ(EntryCount, 2);
  EXPECT_EQ(window_.rows, (std::vector<std::string>{"a.mid", "b.mid"}));
}

TEST_F(Entries, FullPathsOfRelativeAndAbsoluteEntries) {
  struct Case {
    std::string folder;
    std::string path;
    std::string full;
  };
  // A folder ending in its separator is joined directly to a relative path. An absolute path is
  // kept as it is, and an empty folder leaves a relative path unchanged.
  const Case cases[] = {
      {"/lists/", "sub/song.mid", "/lists/sub/song.mid"},
      {"/lists/", "/music/song.mid", "/music/song.mid"},
      {"", "/music/song.mid", "/music/song.mid"},
      {"", "song.mid", "song.mid"},
      // A colon means nothing on this platform.
      {"/lists/", "C:song.mid", "/lists/C:song.mid"},
  };
  for (const Case& c : cases) {
    PlaylistFolder = c.folder;
    AddEntry(window_, c.path);
    // A list read later, from another folder, changes nothing for the entry.
    PlaylistFolder = "/later/";
    // Entries pile up across the cases without a reset, so EntryCount is always the one just
    // added.
    EXPECT_EQ(FullPathOf(Entry(EntryCount)), c.full) << c.folder << " + " << c.path;
  }
}

}  // namespace
}  // namespace tw::MdlCodice
