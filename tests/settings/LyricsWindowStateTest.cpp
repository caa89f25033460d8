/*
 * Checks how the lyrics window's open or closed state is stored. ParseLyricsWindowOpen turns file
 * bytes into that state. LyricsWindowStatePath finds the file under the user configuration folder.
 * SaveLyricsWindowOpen and LoadLyricsWindowOpen write and read it. A save that cannot reach its
 * folder fails silently, and a later load reports closed.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "settings/LyricsWindowState.h"
#include "support/ScopedEnv.h"
#include "support/TempFolder.h"

namespace tw {
namespace {

using test::TempFolder;

std::string ReadRaw(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

TEST(LyricsWindowState, OnlyAnOpenLineOpensTheWindow) {
  struct Case {
    const char* bytes;
    bool open;
  };
  // Only an exact "Open=1" counts as open, with no line end, LF or CR LF. The key is case
  // sensitive, so "open=1" is closed. Any other value, an empty file or stray bytes also give
  // closed.
  const Case cases[] = {{"Open=1\n", true}, {"Open=1", true},    {"Open=1\r\n", true}, {"Open=0\n", false},
                        {"", false},        {"Open=2\n", false}, {"open=1\n", false},  {"\x01\xFF", false}};
  for (const Case& c : cases) {
    EXPECT_EQ(ParseLyricsWindowOpen(c.bytes), c.open) << '"' << c.bytes << '"';
  }
}

TEST(LyricsWindowState, LivesInTheUserConfigurationFolderBesideTheSettings) {
  TempFolder folder;
  const std::string configHome = folder.File("config");
  // The variable is set only while this test runs, so the path is built from the temporary folder
  // and not from the real configuration folder.
  const test::ScopedEnv xdg("XDG_CONFIG_HOME", configHome);
  const std::string path = LyricsWindowStatePath();
  EXPECT_EQ(path, configHome + "/tunewheel/lyrics-window.ini");

  EXPECT_FALSE(LoadLyricsWindowOpen(path)) << "no file yet: closed, as at the first run";
  SaveLyricsWindowOpen(path, true);
  // A save writes the whole file as one line ending in LF, with 1 for open and 0 for closed.
  EXPECT_EQ(ReadRaw(path), "Open=1\n");
  EXPECT_TRUE(LoadLyricsWindowOpen(path));
  SaveLyricsWindowOpen(path, false);
  EXPECT_EQ(ReadRaw(path), "Open=0\n");
  EXPECT_FALSE(LoadLyricsWindowOpen(path));
}

TEST(LyricsWindowState, AFolderThatCannotBeWrittenIsLeftQuietly) {
  TempFolder folder;
  // A plain file where the folder should be: no folder can be made there,
  // whoever runs the test (root writes through permissions).
  const std::string blocker = folder.File("blocker");
  std::ofstream(blocker) << "x";
  const std::string path = blocker + "/tunewheel/lyrics-window.ini";
  SaveLyricsWindowOpen(path, true);  // no exception, no message
  EXPECT_FALSE(LoadLyricsWindowOpen(path));
  // The blocker still holds "x", so the failed save neither wrote over the plain file nor removed
  // it.
  EXPECT_EQ(ReadRaw(blocker), "x");
}

}  // namespace
}  // namespace tw
