// Every name a file can have comes back from a saved play list as it went in:
// names a plain line cannot carry go as file URLs, the rest as plain lines;
// a long list name and a folder that takes no new file do not stop a save.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/Error.h"
#include "platform/dialogs/CmDlg.h"
#include "platform/files/FileIo.h"
#include "playlist/FileUrl.h"
#include "playlist/MdlCodice.h"
#include "playlist/PlaylistFile.h"
#include "playlist/PlaylistFixture.h"
#include "support/FileDialogAnswerer.h"
#include "support/MsgBoxRecorder.h"
#include "support/OrdinaryUser.h"

namespace tw::MdlCodice {
namespace {

using test::EntryPaths;

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

std::vector<std::string> FolderNames(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Each path, the line it is saved as, and so what a reader of the file sees.
TEST(PlaylistLines, OnlyWhatAPlainLineCannotCarryBecomesAFileUrl) {
  struct Case {
    std::string path;
    std::string line;
  };
  const Case cases[] = {
      {"/music/a b.mid", "/music/a b.mid"},
      {"/music/ lead.mid", "/music/ lead.mid"},      // inside the line: kept
      {"/music/#1.mid", "/music/#1.mid"},            // not at the line's start
      {"/music/caf\xe9.mid", "/music/caf\xe9.mid"},  // Latin-1 bytes read back as they are
      {"/music/100%.mid", "/music/100%.mid"},        //
      {"/music/new\nline.mid", "file:///music/new%0Aline.mid"},
      {"/music/cr\r.mid", "file:///music/cr%0D.mid"},
      {"/music/trail.mid  ", "file:///music/trail.mid%20%20"},
      {"/music/odd ?#%41\n\xe9.mid", "file:///music/odd%20%3F%23%2541%0A%E9.mid"},
      {"/", "/"},
      {"rel/x.mid", "rel/x.mid"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(PlaylistLineOf(c.path), c.line);
  }
}

TEST(PlaylistLines, FileUrlsKeepEveryByte) {
  std::string everyByte = "/";
  for (int b = 1; b < 256; ++b) {
    everyByte += static_cast<char>(b);
  }
  EXPECT_EQ(FileUrlOf("/a/b c"), "file:///a/b%20c");
  EXPECT_EQ(FileUrlOf("/\xe9/%"), "file:///%E9/%25");
  EXPECT_EQ(FileUrlPath(FileUrlOf(everyByte)), everyByte);
}

class NamesSaved : public test::PlaylistFolderTest {
 protected:
  CmDlg dialog_;
  FileDialogAnswerer answerer_;
  MsgBoxRecorder boxes_;
};

// The names of a list saved, the list cleared and read again: the same
// entries, in the same order, byte for byte, whatever their shape; the list's
// own name as long as a name can be.
TEST_F(NamesSaved, EveryShapeOfNameComesBack) {
  const std::vector<std::string> paths{
      folder_ + "new\nline.mid",
      folder_ + "cr\rname.mid",
      folder_ + "  lead.mid",
      folder_ + "trail.mid  ",
      folder_ + "#hash.mid",
      folder_ + "'quote.mid",
      folder_ + "caf\xe9.mid",
      folder_ + std::string(251, 'x') + ".mid",
      folder_ + "p%41 ?#\n.mid",
      folder_ + "file:like.mid",
      "/plain/a.mid",
  };
  for (const std::string& p : paths) {
    AddEntry(window_, p);
  }
  for (const std::size_t length : {std::size_t{238}, std::size_t{250}, std::size_t{255}}) {
    SCOPED_TRACE(length);
    const std::string list = folder_ + std::string(length - 4, 'l') + ".m3u";
    answerer_.Answer(list);
    SavePlaylistCommand(dialog_);
    EXPECT_EQ(boxes_.Texts(),
              std::vector<std::string>{"Temporaneamente sono salvati solo i percorsi assoluti."});
    boxes_.Clear();
    ClearEntries(window_);
    LoadPlaylistFile(window_, list);
    EXPECT_EQ(EntryPaths(), paths);
    EXPECT_EQ(FolderNames(folder_), std::vector<std::string>{list.substr(folder_.size())});
    std::filesystem::remove(list);
  }
}

// A list the user may write, in a folder where no new file may be made, is
// written in place; a folder like that without the file refuses the save and
// makes nothing.
TEST(ReplaceFile, AWritableFileInAFolderThatTakesNoNewFileIsWrittenInPlace) {
  std::string pattern = (std::filesystem::temp_directory_path() / "tw-inplace-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const std::string folder = pattern;
  const std::string list = folder + "/shared.m3u";
  std::ofstream(list, std::ios::binary) << "/old/one.mid\r\n/old/two.mid\r\n/old/three.mid\r\n";
  ASSERT_EQ(::chmod(list.c_str(), 0666), 0);
  ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
  int inPlace = -1;
  int refused = -1;
  {
    const test::OrdinaryUser user;
    if (user.Ready()) {
      inPlace = 0;
      try {
        ReplaceFileContent(list, "/new/a.mid\r\n");
      } catch (const Error& e) {
        inPlace = e.Number();
      }
      refused = 0;
      try {
        ReplaceFileContent(folder + "/other.m3u", "/new/a.mid\r\n");
      } catch (const Error& e) {
        refused = e.Number();
      }
    }
  }
  ::chmod(folder.c_str(), 0755);
  if (inPlace == -1) {
    std::filesystem::remove_all(folder);
    GTEST_SKIP() << "the superuser could not act as an ordinary user";
  }
  EXPECT_EQ(inPlace, 0);
  EXPECT_EQ(refused, kErrPermissionDenied);
  EXPECT_EQ(ReadAll(list), "/new/a.mid\r\n");
  EXPECT_EQ(FolderNames(folder), std::vector<std::string>{"shared.m3u"});
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace tw::MdlCodice
