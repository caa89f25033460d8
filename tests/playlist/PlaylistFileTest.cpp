#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/Error.h"
#include "platform/dialogs/CmDlg.h"
#include "platform/dialogs/MsgBox.h"
#include "playlist/Fakes.h"
#include "playlist/MdlCodice.h"
#include "playlist/PlaylistFile.h"
#include "playlist/PlaylistFixture.h"
#include "support/FileDialogAnswerer.h"
#include "support/MsgBoxRecorder.h"

namespace tw::MdlCodice {
namespace {

using test::EntryPaths;

constexpr const char* kNote = "Temporaneamente sono salvati solo i percorsi assoluti.";

class PlaylistFiles : public test::PlaylistFolderTest {
 protected:
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }
};

TEST_F(PlaylistFiles, LineEndsGiveTheSameEntries) {
  const std::vector<std::string> expected{"/m/a.mid", "sub/b.mid", "c.rmi"};
  for (const char* end : {"\r\n", "\n", "\r"}) {
    ResetForTests();
    window_.rows.clear();
    const std::string e = end;
    // The last line needs no line end.
    LoadPlaylistFile(
        window_,
        Write("list.m3u", std::string("/m/a.mid").append(e).append("sub/b.mid").append(e).append("c.rmi")));
    EXPECT_EQ(EntryPaths(), expected);
    EXPECT_EQ(window_.rows, (std::vector<std::string>{"a.mid", "b.mid", "c.rmi"}));
    EXPECT_EQ(PlaylistFolder, folder_);
  }
}

TEST_F(PlaylistFiles, LinesAreTrimmedOfSpacesAndCommentsSkipped) {
  const std::string bytes =
      "#EXTM3U\n"
      "#EXTINF:123,Someone - Something\n"
      "   /m/spaced.mid   \n"
      "      \n"
      "'a remark\n"
      "   # an indented directive\n"
      "\t/m/tabbed.mid\n"
      "#anything else\n"
      "/m/last.mid \t\n";
  LoadPlaylistFile(window_, Write("list.m3u", bytes));
  EXPECT_EQ(EntryPaths(), (std::vector<std::string>{"/m/spaced.mid", "\t/m/tabbed.mid", "/m/last.mid \t"}));
}

// Other players on this platform write file URLs; each is the path it names,
// percent escapes decoded, while plain lines stay as written.
TEST_F(PlaylistFiles, FileUrlLinesGiveThePathsTheyName) {
  const std::string bytes =
      "#EXTM3U\r\n"
      "file:///m/a%20b.mid\r\n"
      "sub/c%20d.mid\r\n"
      "file://localhost/m/caf%C3%A9.rmi\r\n"
      "file://server/m/x.mid\r\n";
  LoadPlaylistFile(window_, Write("list.m3u", bytes));
  EXPECT_EQ(EntryPaths(), (std::vector<std::string>{"/m/a b.mid", "sub/c%20d.mid", "/m/caf\xC3\xA9.rmi",
                                                    "file://server/m/x.mid"}));
  EXPECT_EQ(window_.rows[0], "a b.mid");
  EXPECT_EQ(FullPathOf(Entry(1)), "/m/a b.mid");
}

TEST_F(PlaylistFiles, AByteOrderMarkStaysInTheFirstLine) {
  LoadPlaylistFile(window_, Write("bom.m3u", "\xEF\xBB\xBF#EXTM3U\r\n/m/a.mid\r\n"));
  EXPECT_EQ(EntryPaths(), (std::vector<std::string>{"\xEF\xBB\xBF#EXTM3U", "/m/a.mid"}));
}

TEST_F(PlaylistFiles, ReadPlaylistLineConsumesOneEndByte) {
  const std::string bytes = "  a  \r\nb";
  std::size_t pos = 0;
  EXPECT_EQ(ReadPlaylistLine(bytes, pos), "a");
  EXPECT_EQ(pos, 6u);
  EXPECT_EQ(ReadPlaylistLine(bytes, pos), "");
  EXPECT_EQ(ReadPlaylistLine(bytes, pos), "b");
  EXPECT_EQ(pos, bytes.size());
  EXPECT_EQ(ReadPlaylistLine(bytes, pos), "");
  EXPECT_EQ(pos, bytes.size());
}

TEST_F(PlaylistFiles, AOneCharacterLineStopsTheLoadAfterTheEntriesBeforeIt) {
  const std::string bad = Write("bad.m3u", "/m/a.mid\r\n/m/b.mid\r\nx\r\n/m/d.mid\r\n");
  try {
    LoadPlaylistFile(window_, bad);
    ADD_FAILURE() << "the one-character line was accepted";
  } catch (const Error& e) {
    EXPECT_EQ(e.Number(), kErrInvalidArgument);
  }
  EXPECT_EQ(EntryPaths(), (std::vector<std::string>{"/m/a.mid", "/m/b.mid"}));
  EXPECT_EQ(window_.rows.size(), 2u);

  // The failed load left nothing open that hinders the next one.
  LoadPlaylistFile(window_, Write("good.m3u", "/m/e.mid\n"));
  EXPECT_EQ(EntryPaths(), (std::vector<std::string>{"/m/a.mid", "/m/b.mid", "/m/e.mid"}));
}

// A list is only read: a missing one is reported as missing and nothing is
// created in its place, and one that may be read but not written still reads.
// A list that could not be read leaves the folder that the entries already
// there are relative to.
TEST_F(PlaylistFiles, AMissingListIsReportedAndNotCreatedAndAReadOnlyOneReads) {
  AddEntry(window_, "relative.mid");
  PlaylistFolder = "/earlier/";
  const std::string missing = folder_ + "new.m3u";
  try {
    LoadPlaylistFile(window_, missing);
    ADD_FAILURE() << "a missing list was read";
  } catch (const Error& e) {
    EXPECT_EQ(e.Number(), kErrFileNotFound);
    EXPECT_EQ(e.Description(), "Impossibile trovare il file " + missing + ".");
  }
  EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(missing)));
  EXPECT_EQ(PlaylistFolder, "/earlier/");
  EXPECT_EQ(EntryPaths(), std::vector<std::string>{"relative.mid"});

  const std::string readOnly = Write("shared.m3u", "/m/a.mid\r\n");
  ::chmod(readOnly.c_str(), 0444);
  LoadPlaylistFile(window_, readOnly);
  EXPECT_EQ(EntryPaths(), (std::vector<std::string>{"relative.mid", "/m/a.mid"}));
  EXPECT_EQ(PlaylistFolder, folder_);
}

// Two lists from two folders in one play list, as a drop of both or a
// command line naming both makes it: each relative line is its own list's
// file, when played and when saved, whatever list was read last.
TEST_F(PlaylistFiles, RelativeLinesOfTwoListsKeepTheirOwnFolders) {
  std::filesystem::create_directory(folder_ + "jazz");
  std::filesystem::create_directory(folder_ + "rock");
  LoadPlaylistFile(window_, Write("jazz/list.m3u", "song.mid\r\nsub/other.mid\r\n"));
  LoadPlaylistFile(window_, Write("rock/list.m3u", "song.mid\r\n/m/abs.mid\r\n"));
  EXPECT_EQ(EntryPaths(), (std::vector<std::string>{"song.mid", "sub/other.mid", "song.mid", "/m/abs.mid"}));
  EXPECT_EQ(FullPathOf(Entry(1)), folder_ + "jazz/song.mid");
  EXPECT_EQ(FullPathOf(Entry(2)), folder_ + "jazz/sub/other.mid");
  EXPECT_EQ(FullPathOf(Entry(3)), folder_ + "rock/song.mid");
  EXPECT_EQ(FullPathOf(Entry(4)), "/m/abs.mid");
  EXPECT_EQ(PlaylistFileText(), folder_ + "jazz/song.mid\r\n" + folder_ + "jazz/sub/other.mid\r\n" + folder_ +
                                    "rock/song.mid\r\n/m/abs.mid\r\n");
  // The first list's entries alone, once the second's are removed.
  RemoveEntry(window_, 3);
  EXPECT_EQ(FullPathOf(Entry(1)), folder_ + "jazz/song.mid");
}

TEST_F(PlaylistFiles, UnopenableNamesFailWithTheirReason) {
  struct Case {
    std::string path;
    int error;
  };
  const Case cases[] = {
      {folder_ + "no/such/folder/x.m3u", kErrPathNotFound},
      // A multiple selection whose last name ends in .m3u: never cut at the 0.
      {folder_.substr(0, folder_.size() - 1) + std::string("\0a.mid\0b.m3u", 12), kErrBadFileNameOrNumber},
  };
  for (const Case& c : cases) {
    try {
      LoadPlaylistFile(window_, c.path);
      ADD_FAILURE() << c.path << " was loaded";
    } catch (const Error& e) {
      EXPECT_EQ(e.Number(), c.error);
      EXPECT_FALSE(e.Description().empty());
    }
  }
  EXPECT_EQ(EntryCount, 0);
}

class SaveCommand : public PlaylistFiles {
 protected:
  CmDlg dialog_;
  FileDialogAnswerer answerer_;
  MsgBoxRecorder boxes_;
};

TEST_F(SaveCommand, WritesFullPathsWithCrLfAfterTheNote) {
  LoadPlaylistFile(window_, Write("in.m3u", "/abs/a.mid\nrel/b.mid\n"));
  AddEntry(window_, "c.mid");
  dialog_.DialogTitle = "Aggiungi File";
  const std::string out = folder_ + "out.m3u";
  answerer_.Answer(out);
  SavePlaylistCommand(dialog_);

  EXPECT_EQ(Read(out), "/abs/a.mid\r\n" + folder_ + "rel/b.mid\r\n" + folder_ + "c.mid\r\n");
  EXPECT_EQ(boxes_.Texts(), std::vector<std::string>{kNote});
  EXPECT_EQ(boxes_.Shown().at(0).Style, kVbInformation);
  EXPECT_EQ(boxes_.Shown().at(0).Title, kAppTitle);

  ASSERT_EQ(answerer_.Shown().size(), 1u);
  const FileDialogRequest& asked = answerer_.Shown().front();
  EXPECT_EQ(asked.Kind, FileDialogKind::Save);
  EXPECT_EQ(asked.Filter, "Lista audio (*.m3u)|*.m3u");
  EXPECT_EQ(asked.FilterIndex, 1);
  EXPECT_EQ(asked.FileName, "");
  EXPECT_EQ(asked.MaxFileSize, 32767);
  EXPECT_EQ(asked.Flags, 526342);
  // The title is the one the dialog last had.
  EXPECT_EQ(asked.DialogTitle, "Aggiungi File");
}

TEST_F(SaveCommand, ARoundTripKeepsPathsAndOrder) {
  const std::vector<std::string> paths{"/z/3.mid", "/a/1.mid", "/m/\xc3\xa9 2.mid"};
  for (const std::string& p : paths) {
    AddEntry(window_, p);
  }
  const std::string out = folder_ + "round";  // no extension is added
  answerer_.Answer(out);
  SavePlaylistCommand(dialog_);
  ClearEntries(window_);
  LoadPlaylistFile(window_, out);
  EXPECT_EQ(EntryPaths(), paths);
}

TEST_F(SaveCommand, AnEmptyListWritesAnEmptyFileOverAnOldOne) {
  const std::string out = Write("old.m3u", "/old/content.mid\r\n");
  answerer_.Answer(out);
  SavePlaylistCommand(dialog_);
  EXPECT_EQ(Read(out), "");
  EXPECT_EQ(boxes_.Texts(), std::vector<std::string>{kNote});
}

TEST_F(SaveCommand, FailuresAreShownAfterTheNote) {
  AddEntry(window_, "/a/1.mid");
  struct Case {
    std::string answer;  // empty: the user cancels
  };
  for (const Case& c : {Case{""}, Case{folder_ + "missing/x.m3u"}}) {
    boxes_.Clear();
    answerer_.Answer(c.answer);
    SavePlaylistCommand(dialog_);
    ASSERT_EQ(boxes_.Shown().size(), 2u) << c.answer;
    EXPECT_EQ(boxes_.Shown()[0].Text, kNote);
    EXPECT_NE(boxes_.Shown()[1].Text, kNote);
    EXPECT_NE(boxes_.Shown()[1].Text.find(c.answer.empty() ? "nessun nome" : c.answer), std::string::npos)
        << boxes_.Shown()[1].Text;
    EXPECT_EQ(boxes_.Shown()[1].Style, kVbInformation);
  }
  EXPECT_TRUE(QDir(dir_.path()).entryList(QDir::Files).isEmpty());
}

// The kernel's file-size limit refuses a write as a full disk would. It is set
// in a child process so that nothing else in this test run feels it.
TEST_F(SaveCommand, ASaveThatFailsMidwayLeavesTheOldListWhole) {
  const std::string old = "/old/one.mid\r\n/old/two.mid\r\n";
  const std::string out = Write("list.m3u", old);
  for (int i = 0; i < 200; ++i) {
    AddEntry(window_, "/new/a longer name for song " + std::to_string(i) + ".mid");
  }
  ASSERT_GT(PlaylistFileText().size(), 4096u);
  answerer_.Answer(out);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    SavePlaylistCommand(dialog_);
    const bool reported = boxes_.Shown().size() == 2 &&
                          boxes_.Shown()[1].Text == "Disco pieno durante la scrittura del file " + out + ".";
    ::_exit(reported ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the full disk was not reported";
  EXPECT_EQ(Read(out), old);
  std::vector<std::string> names;
  for (const auto& item : std::filesystem::directory_iterator(dir_.path().toStdString())) {
    names.push_back(item.path().filename().string());
  }
  EXPECT_EQ(names, std::vector<std::string>{"list.m3u"}) << "a partial file was left behind";
}

// Saving writes a new file and renames it over the old one. A rename needs no
// permission of the old file's own, so a list its owner made read-only is
// refused first; a list that may be written keeps its permissions.
TEST_F(SaveCommand, OverAnOldListItsPermissionsHold) {
  AddEntry(window_, "/a/1.mid");
  struct Case {
    mode_t mode;
    bool saved;
  };
  for (const Case& c : {Case{0444, false}, Case{0640, true}}) {
    boxes_.Clear();
    const std::string out = Write("old" + std::to_string(c.mode) + ".m3u", "/old.mid\r\n");
    ::chmod(out.c_str(), c.mode);
    answerer_.Answer(out);
    SavePlaylistCommand(dialog_);
    EXPECT_EQ(Read(out), c.saved ? "/a/1.mid\r\n" : "/old.mid\r\n") << c.mode;
    EXPECT_EQ(std::filesystem::status(out).permissions(), static_cast<std::filesystem::perms>(c.mode))
        << c.mode;
    const std::vector<std::string> expected =
        c.saved ? std::vector<std::string>{kNote}
                : std::vector<std::string>{kNote, "Accesso negato al file " + out + "."};
    EXPECT_EQ(boxes_.Texts(), expected) << c.mode;
  }
}

}  // namespace
}  // namespace tw::MdlCodice
