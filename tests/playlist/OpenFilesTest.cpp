/*
 * Tests the commands that fill the play list from a file dialog or from a given name. OpenFiles
 * with -1 empties the list and starts its first entry; with 0 it appends and starts nothing;
 * OpenCommand and AddCommand are checked for the same effects, plus the port box. The fixture
 * inherits window_, log_, folder_, dir_ and Write from PlaylistFolderTest, and the engine writes
 * to the same log as the window, so one log shows every call in order. FileDialogAnswerer supplies
 * the dialog's answer and records each request, and MsgBoxRecorder records message boxes. Entries,
 * CurrentIndex and PlaylistFolder are module state, so table cases call ResetForTests themselves.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/dialogs/CmDlg.h"
#include "platform/dialogs/MsgBox.h"
#include "playlist/Fakes.h"
#include "playlist/MdlCodice.h"
#include "playlist/OpenFiles.h"
#include "playlist/PlaylistFixture.h"
#include "support/FileDialogAnswerer.h"
#include "support/MsgBoxRecorder.h"

namespace tw::MdlCodice {
namespace {

using test::EntryPaths;
using test::FakeSongEngine;

class OpenFilesTest : public test::PlaylistFolderTest {
 protected:
  // A list of two with its second entry playing.
  void PlayingOldList() {
    // The playing state is set by hand instead of through PlayEntry, so the log holds no play
    // calls and any later entry in it comes from the command under test.
    AddEntry(window_, "/old/1.mid");
    AddEntry(window_, "/old/2.mid");
    CurrentIndex = 2;
    engine_.loaded = "/old/2.mid";
    window_.selectedRow = 1;
    // Clearing the log drops whatever AddEntry reported, so tests can expect an empty log when
    // nothing starts.
    log_.clear();
  }

  // log_ belongs to the base class and is built before this member, so the engine can bind to it
  // here.
  FakeSongEngine engine_{log_};
  CmDlg dialog_;
  FileDialogAnswerer answerer_;
  MsgBoxRecorder boxes_;
};

TEST_F(OpenFilesTest, TheDialogIsSetForOpenAndForAdd) {
  struct Case {
    std::int16_t emptyList;
    std::int16_t filterIndex;
    std::int32_t flags;
    const char* title;
  };
  const Case cases[] = {{-1, 1, 530436, "Apri File"}, {0, 2, 530948, "Aggiungi File"}};
  // The two cases differ only in filter index, flags and title.
  for (const Case& c : cases) {
    // Text left in the dialog must not reach the request: each case expects an empty FileName.
    dialog_.FileName = "left over";
    // An empty name makes OpenFiles ask the dialog; with no answer queued this is a cancel.
    OpenFiles(window_, engine_, dialog_, c.emptyList, "");
    const FileDialogRequest& asked = answerer_.Shown().back();
    EXPECT_EQ(asked.Kind, FileDialogKind::Open);
    EXPECT_EQ(asked.Filter,
              "Lista audio (*.m3u)|*.m3u|MIDI Files (*.mid; *.rmi)|*.mid; *.rmi|Tutti i file (*.*)|*.*");
    EXPECT_EQ(asked.FilterIndex, c.filterIndex);
    EXPECT_EQ(asked.FileName, "");
    EXPECT_EQ(asked.MaxFileSize, 32767);
    EXPECT_EQ(asked.Flags, c.flags);
    EXPECT_EQ(asked.DialogTitle, c.title);
  }
}

TEST_F(OpenFilesTest, CancelChangesNothingButOpenDisablesThePortBox) {
  PlayingOldList();
  OpenCommand(window_, engine_, dialog_);  // the answerer has no answer: a cancel
  EXPECT_EQ(EntryPaths(), (std::vector<std::string>{"/old/1.mid", "/old/2.mid"}));
  EXPECT_EQ(window_.rows.size(), 2u);
  EXPECT_EQ(CurrentIndex, 2);
  EXPECT_TRUE(log_.empty());
  // OpenCommand disables the port box even when the user cancels; AddCommand leaves it as it was.
  EXPECT_FALSE(window_.cmbPortEnabled);
  EXPECT_TRUE(boxes_.Shown().empty());

  window_.cmbPortEnabled = true;
  AddCommand(window_, engine_, dialog_);
  EXPECT_TRUE(window_.cmbPortEnabled);
  EXPECT_EQ(EntryCount, 2);
}

TEST_F(OpenFilesTest, OpenOneFileReplacesTheListAndPlaysIt) {
  PlayingOldList();
  answerer_.Answer("/music/new.mid");
  OpenCommand(window_, engine_, dialog_);
  EXPECT_EQ(EntryPaths(), std::vector<std::string>{"/music/new.mid"});
  EXPECT_EQ(window_.rows, std::vector<std::string>{"new.mid"});
  EXPECT_EQ(CurrentIndex, 1);
  EXPECT_EQ(engine_.loaded, "/music/new.mid");
  EXPECT_EQ(window_.selectedRow, 0);
  // values[0] is CmdPlay, which the play that follows the load sets to -1.
  EXPECT_EQ(window_.values[0], -1);
  EXPECT_FALSE(window_.cmbPortEnabled);
}

TEST_F(OpenFilesTest, OpenAPlaylistPlaysItsFirstEntry) {
  const std::string list = Write("three.m3u", "#EXTM3U\r\na.mid\r\n/abs/b.mid\r\nc.mid\r\n");
  answerer_.Answer(list);
  OpenFiles(window_, engine_, dialog_, -1, "");
  // The "#EXTM3U" line is skipped and relative lines stay as written in the entries.
  EXPECT_EQ(EntryPaths(), (std::vector<std::string>{"a.mid", "/abs/b.mid", "c.mid"}));
  // A relative line is loaded from the list's folder: "a.mid" becomes folder_ + "a.mid".
  EXPECT_EQ(engine_.loaded, folder_ + "a.mid");
  EXPECT_EQ(window_.txtFile, folder_ + "a.mid");
}

TEST_F(OpenFilesTest, AnEmptyPlaylistLeavesTheSongPlaying) {
  PlayingOldList();
  answerer_.Answer(Write("empty.m3u", "#EXTM3U\r\n"));
  OpenFiles(window_, engine_, dialog_, -1, "");
  // The old entries and rows are gone, yet CurrentIndex and the empty log show the old song was
  // neither stopped nor replaced.
  EXPECT_EQ(EntryCount, 0);
  EXPECT_TRUE(window_.rows.empty());
  EXPECT_EQ(CurrentIndex, 2);
  EXPECT_TRUE(log_.empty());
}

TEST_F(OpenFilesTest, AddAppendsAndStartsNothing) {
  struct Case {
    std::string answer;
    std::vector<std::string> added;
  };
  const std::string list = Write("add.m3u", "x.mid\ny.mid\n");
  // The first answer is a multiple selection: the folder "/m", then each name after a NUL, 2 + 1 +
  // 5 + 1 + 5 + 1 + 5 = 20 bytes. The length is given because a literal would stop at its first
  // NUL. Names join in the order given, not sorted.
  const Case cases[] = {
      {std::string("/m\0c.mid\0a.mid\0b.mid", 20), {"/m/c.mid", "/m/a.mid", "/m/b.mid"}},
      {"/m/one.mid", {"/m/one.mid"}},
      {list, {"x.mid", "y.mid"}},
  };
  for (const Case& c : cases) {
    // Entries and rows persist between cases, so each starts from a fresh list.
    ResetForTests();
    window_.rows.clear();
    PlayingOldList();
    answerer_.Answer(c.answer);
    AddCommand(window_, engine_, dialog_);
    std::vector<std::string> expected{"/old/1.mid", "/old/2.mid"};
    expected.insert(expected.end(), c.added.begin(), c.added.end());
    EXPECT_EQ(EntryPaths(), expected);
    EXPECT_EQ(window_.rows.size(), expected.size());
    EXPECT_TRUE(log_.empty());  // no play, no selection, no transport change
    EXPECT_EQ(CurrentIndex, 2);
    EXPECT_TRUE(boxes_.Shown().empty());
  }
}

TEST_F(OpenFilesTest, M3uInAnyLetterCaseIsAPlaylistAndM3u8IsNot) {
  struct Case {
    std::string name;
    bool playlist;
  };
  const Case cases[] = {
      {"a.m3u", true}, {"b.M3U", true}, {"c.M3u", true}, {"d.m3U", true}, {"e.m3u8", false}};
  for (const Case& c : cases) {
    ResetForTests();
    window_.rows.clear();
    const std::string path = Write(c.name, "/m/inside.mid\n");
    OpenFiles(window_, engine_, dialog_, 0, path);
    // Only the extension's letter case is ignored; "e.m3u8" is a plain file, so its own path
    // becomes the entry.
    EXPECT_EQ(EntryPaths(), std::vector<std::string>{c.playlist ? "/m/inside.mid" : path}) << c.name;
  }
  EXPECT_TRUE(answerer_.Shown().empty());  // a given name needs no dialog
}

TEST_F(OpenFilesTest, FailuresAreShownAndWhatWasDoneStays) {
  struct Case {
    std::string what;
    std::int16_t emptyList;
    std::string answer;
    std::vector<std::string> paths;
  };
  const std::string bad = Write("bad.m3u", "/m/a.mid\n/m/b.mid\nx\n/m/d.mid\n");
  // With -1 the list is emptied before the bad list is read, so only the two lines before "x"
  // remain. The 14-byte selection fails under Add and leaves the old entries. The missing folder
  // fails after the emptying, leaving nothing.
  const Case cases[] = {
      {"a one-character third line", -1, bad, {"/m/a.mid", "/m/b.mid"}},
      {"several names ending in .m3u", 0, std::string("/m\0a.mid\0b.m3u", 14), {"/old/1.mid", "/old/2.mid"}},
      {"an Open that fails after emptying", -1, std::string("/no/such/folder/x.m3u"), {}},
  };
  for (const Case& c : cases) {
    ResetForTests();
    window_.rows.clear();
    PlayingOldList();
    boxes_.Clear();
    answerer_.Answer(c.answer);
    OpenFiles(window_, engine_, dialog_, c.emptyList, "");
    EXPECT_EQ(EntryPaths(), c.paths) << c.what;
    EXPECT_EQ(window_.rows.size(), c.paths.size()) << c.what;
    EXPECT_TRUE(log_.empty()) << c.what << ": nothing starts";
    ASSERT_EQ(boxes_.Shown().size(), 1u) << c.what;
    EXPECT_EQ(boxes_.Shown()[0].Style, kVbInformation);
    EXPECT_EQ(boxes_.Shown()[0].Title, kAppTitle);
  }
  // Another play list loads fine afterwards.
  answerer_.Answer(Write("good.m3u", "/m/g.mid\n"));
  // A later load succeeds after every failure above.
  OpenFiles(window_, engine_, dialog_, -1, "");
  EXPECT_EQ(EntryPaths(), std::vector<std::string>{"/m/g.mid"});
}

// Failures that are not the program's own, such as memory running out on a
// huge file named .m3u or a library's exception, are shown like its own
// errors instead of leaving the command and ending the program.
TEST_F(OpenFilesTest, FailuresFromOutsideTheProgramAreShownToo) {
  class RaisingWindow : public test::FakePlaylistWindow {
   public:
    using FakePlaylistWindow::FakePlaylistWindow;
    void AddListRow(const std::string& name) override {
      // The second row raises, after one row is in. In the Add pass the window still holds the
      // Open pass's one row, so the first row added raises.
      if (rows.size() == 1) {
        raise();
      }
      FakePlaylistWindow::AddListRow(name);
    }
    std::function<void()> raise;
  };
  struct Case {
    const char* what;
    std::function<void()> raise;
    const char* text;
  };
  const Case cases[] = {
      {"memory runs out", [] { throw std::bad_alloc(); }, "Memoria esaurita."},
      {"a library's failure", [] { throw std::runtime_error("libreria guasta"); }, "libreria guasta"},
  };
  const std::string list = Write("list.m3u", "/m/a.mid\n/m/b.mid\n/m/c.mid\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetForTests();
    boxes_.Clear();
    RaisingWindow window{log_};
    window.raise = c.raise;
    // Open and Add must both catch the failure and show it once.
    for (const std::int16_t emptyList : {std::int16_t{-1}, std::int16_t{0}}) {
      boxes_.Clear();
      EXPECT_NO_THROW(OpenFiles(window, engine_, dialog_, emptyList, list));
      ASSERT_EQ(boxes_.Shown().size(), 1u);
      EXPECT_EQ(boxes_.Shown()[0].Text, c.text);
      EXPECT_EQ(boxes_.Shown()[0].Style, kVbInformation);
    }
  }
}

TEST_F(OpenFilesTest, AGivenRelativeNameIsTakenFromTheWorkingFolder) {
  Write("rel.m3u", "song.mid\n");
  const QString previous = QDir::currentPath();
  // If the working folder cannot be changed the test stops, leaving nothing to restore.
  ASSERT_TRUE(QDir::setCurrent(dir_.path()));
  OpenFiles(window_, engine_, dialog_, -1, "rel.m3u");
  // The folder is restored right after the call, before any check.
  QDir::setCurrent(previous);
  EXPECT_EQ(PlaylistFolder, folder_);
  EXPECT_EQ(engine_.loaded, folder_ + "song.mid");
}

}  // namespace
}  // namespace tw::MdlCodice
