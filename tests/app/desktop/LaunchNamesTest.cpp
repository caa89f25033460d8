#include <gtest/gtest.h>

#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/desktop/Desktop.h"
#include "app/desktop/PlayerControl.h"
#include "app/startup/Startup.h"
#include "app/window/FrmPlayer.h"
#include "common/Numeric.h"
#include "engine/MdlDirectX7.h"
#include "platform/dialogs/CmDlg.h"
#include "platform/dialogs/MsgBox.h"
#include "platform/process/Process.h"
#include "playlist/MdlCodice.h"
#include "support/FakeMusicPlatform.h"
#include "support/FileDialogAnswerer.h"
#include "support/MsgBoxRecorder.h"
#include "widgets/imgbtn/ImgBtn.h"

namespace tw {
namespace {

// The fixture's fake platform stays the engine's: the module "arrives"
// at once, with nothing to wire.
MusicModuleOpening NoModule() { return {}; }

std::vector<std::string> Rows(const QListWidget& list) {
  std::vector<std::string> rows;
  rows.reserve(static_cast<std::size_t>(list.count()));
  for (int i = 0; i < list.count(); ++i) {
    rows.push_back(list.item(i)->text().toStdString());
  }
  return rows;
}

// A window over the fake platform that knows a.mid, b.mid, c.mid and d.mid
// in /music, with a play list of c.mid and d.mid in a folder of the test's.
class LaunchNames : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder.isValid());
    SetAppPath(folder.path().toStdString());
    SetCommandLine("");
    MdlCodice::ResetForTests();
    platform.Install();
    for (const char* name : {"a.mid", "b.mid", "c.mid", "d.mid"}) {
      platform.AddSong(std::string("/music/") + name, 768 * 8);
    }
    list = folder.path().toStdString() + "/two.m3u";
    std::ofstream(list) << "/music/c.mid\r\n/music/d.mid\r\n";
  }
  void TearDown() override {
    SetCommandLine("");
    MdlDirectX7::ResetForTests();
    MdlCodice::ResetForTests();
  }

  QTemporaryDir folder;
  std::string list;
  test::FakeMusicPlatform platform;
  MsgBoxRecorder boxes;
  FileDialogAnswerer dialogs;
};

// Several arguments used to run together into one name ("a" "b" as one row
// that names nothing); each is now an entry of its own.
TEST_F(LaunchNames, SeveralArgumentsEachBecomeAnEntryAndTheFirstPlays) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::vector<std::string> rows;
    const char* playing;  // nullptr: nothing plays
    std::size_t messages;
  };
  const std::vector<Case> cases = {
      {"two songs", {"/music/a.mid", "/music/b.mid"}, {"a.mid", "b.mid"}, "/music/a.mid", 0},
      {"a play list among them",
       {"/music/a.mid", list, "/music/b.mid"},
       {"a.mid", "c.mid", "d.mid", "b.mid"},
       "/music/a.mid",
       0},
      {"a play list first", {list, "/music/a.mid"}, {"c.mid", "d.mid", "a.mid"}, "/music/c.mid", 0},
      {"an empty argument is passed over", {"", "/music/b.mid"}, {"b.mid"}, "/music/b.mid", 0},
      // As with Open, a first entry that cannot play says why; nothing else starts.
      {"a first entry that does not play",
       {"/music/zz.mid", "/music/a.mid"},
       {"zz.mid", "a.mid"},
       nullptr,
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    SetArguments(c.args);
    FrmPlayer window;
    window.Form_Load();
    EXPECT_EQ(Rows(*window.LstFiles), c.rows);
    EXPECT_TRUE(dialogs.Shown().empty());
    EXPECT_EQ(boxes.Shown().size(), c.messages);
    EXPECT_EQ(platform.Playing(), c.playing != nullptr);
    if (c.playing != nullptr) {
      EXPECT_EQ(platform.PlayingFile(), c.playing);
      EXPECT_EQ(window.LstFiles->currentRow(), 0);
      EXPECT_EQ(window.CmdPlay->Value(), kTrue);
    }
    boxes.Clear();
    TearDown();
  }
}

// One argument keeps going through the one-name command line: the same list
// and the same song as before several names were read.
TEST_F(LaunchNames, OneArgumentIsTheOneNameOfTheCommandLine) {
  SetArguments({list});
  EXPECT_EQ(CommandLine(), "\"" + list + "\"");
  FrmPlayer window;
  window.Form_Load();
  EXPECT_EQ(Rows(*window.LstFiles), (std::vector<std::string>{"c.mid", "d.mid"}));
  EXPECT_EQ(platform.PlayingFile(), "/music/c.mid");
}

// Names handed over later replace the list; names added (a drop) append, and
// only a list that was empty starts playing.
TEST_F(LaunchNames, OpenReplacesAndAddAppends) {
  FrmPlayer window;
  window.Form_Load();
  window.AddNames({"/music/a.mid"});
  EXPECT_EQ(platform.PlayingFile(), "/music/a.mid");
  window.AddNames({"/music/b.mid", list});
  EXPECT_EQ(Rows(*window.LstFiles), (std::vector<std::string>{"a.mid", "b.mid", "c.mid", "d.mid"}));
  EXPECT_EQ(platform.PlayingFile(), "/music/a.mid");  // a full list does not start anew

  window.OpenNames({"/music/d.mid", "/music/b.mid"});
  EXPECT_EQ(Rows(*window.LstFiles), (std::vector<std::string>{"d.mid", "b.mid"}));
  EXPECT_EQ(platform.PlayingFile(), "/music/d.mid");
  EXPECT_EQ(MdlCodice::CurrentIndex, 1);
  EXPECT_TRUE(boxes.Shown().empty());
}

// The window shows before the engine starts: the command line's song starts
// once its first picture is up. A media-control open that comes meanwhile
// waits for that start and then has the last word, as it would a moment
// later; it is neither lost nor undone by the command line's song.
TEST_F(LaunchNames, TheSongStartsAfterTheFirstPictureAndAnEarlyRequestWaitsForIt) {
  SetArguments({"/music/a.mid"});
  Startup startup(NoModule, nullptr);
  FrmPlayer window;
  PlayerControl& control = InstallDesktop(window);
  window.LoadView();
  EXPECT_EQ(window.windowTitle().toStdString(), "Tunewheel 1.0 (15)");
  window.show();
  startup.WindowShown(control);
  // The desktop's opens are checked against the disk.
  const std::string later = folder.path().toStdString() + "/later.mid";
  std::ofstream(later) << "MThd";
  platform.AddSong(later, 768 * 8);
  control.OpenNames({later});
  EXPECT_FALSE(window.PlayerLoaded());
  EXPECT_FALSE(platform.Playing());
  EXPECT_EQ(window.LstFiles->count(), 0);

  ASSERT_TRUE(QTest::qWaitFor([&] { return platform.PlayingFile() == later; }, 5000));
  EXPECT_TRUE(window.PlayerLoaded());
  EXPECT_EQ(Rows(*window.LstFiles), std::vector<std::string>{"later.mid"});
  EXPECT_TRUE(boxes.Shown().empty());
  window.close();
}

// A click or a key that comes before the first picture finds the player
// loaded: the load runs first, then the window handles the input.
TEST_F(LaunchNames, InputBeforeTheFirstPictureLoadsThePlayerFirst) {
  struct Case {
    const char* what;
    std::function<void(FrmPlayer&)> input;
  };
  const Case cases[] = {
      {"a click on the list",
       [](FrmPlayer& w) { QTest::mouseClick(w.LstFiles->viewport(), Qt::LeftButton); }},
      {"a key", [](FrmPlayer& w) { QTest::keyClick(&w, Qt::Key_Down); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    SetArguments({"/music/a.mid"});
    Startup startup(NoModule, nullptr);
    FrmPlayer window;
    PlayerControl& control = InstallDesktop(window);
    window.LoadView();
    window.show();
    startup.WindowShown(control);
    // The module is there, told by no event yet: its thread is waited for
    // without the event loop, which would show the window's first picture.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!startup.ModuleOpened() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(startup.ModuleOpened());
    // No event has been handled yet: the window is not even exposed.
    ASSERT_FALSE(window.PlayerLoaded());
    c.input(window);
    EXPECT_TRUE(window.PlayerLoaded());
    EXPECT_EQ(platform.PlayingFile(), "/music/a.mid");
    window.close();
    TearDown();
  }
}

}  // namespace
}  // namespace tw
