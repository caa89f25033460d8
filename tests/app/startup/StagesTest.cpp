// The start-up's stages from the shown window to the loaded player, over the
// fake platform: the player's half of the load needs both the music module
// and the window's first picture, and what came meanwhile waits in the gate
// and follows the load in the order it came.

#include <gtest/gtest.h>

#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>
#include <fstream>
#include <future>
#include <string>
#include <vector>

#include "app/desktop/Desktop.h"
#include "app/desktop/PlayerControl.h"
#include "app/startup/Startup.h"
#include "app/window/FrmPlayer.h"
#include "engine/MdlDirectX7.h"
#include "platform/process/Process.h"
#include "playlist/MdlCodice.h"
#include "support/FakeMusicPlatform.h"
#include "support/FileDialogAnswerer.h"
#include "support/MsgBoxRecorder.h"

namespace tw {
namespace {

using Stage = Startup::Stage;

class Stages : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder.isValid());
    SetAppPath(folder.path().toStdString());
    SetCommandLine("");
    SetArguments({});
    MdlCodice::ResetForTests();
    platform.Install();
  }
  void TearDown() override {
    SetArguments({});
    MdlDirectX7::ResetForTests();
    MdlCodice::ResetForTests();
  }
  // A song on the disk, as the desktop's opens check names against it.
  std::string Song(const char* name) {
    const std::string path = folder.path().toStdString() + "/" + name;
    std::ofstream(path) << "MThd";
    platform.AddSong(path, 768 * 8);
    return path;
  }
  void Follow(Startup& startup) {
    QObject::connect(&startup, &Startup::StageChanged, &startup, [this](Stage s) { stages.push_back(s); });
  }

  QTemporaryDir folder;
  test::FakeMusicPlatform platform;
  MsgBoxRecorder boxes;
  FileDialogAnswerer dialogs;
  std::vector<Stage> stages;
};

// The window is up long before the module: nothing of the player runs, and a
// request waits. The module's arrival is told before the load, which then
// runs, the command line's song first and the request after it.
TEST_F(Stages, TheLoadWaitsForTheModuleThenWhatWaitedFollowsInOrder) {
  const std::string first = Song("first.mid");
  const std::string later = Song("later.mid");
  SetArguments({first});
  std::promise<void> opened;
  std::shared_future<void> open = opened.get_future().share();
  FrmPlayer window;
  bool loadedAtArrival = true;
  Startup startup(
      [open] {
        open.wait();
        return MusicModuleOpening{};
      },
      [&window, &loadedAtArrival](const MusicModuleOpening&) { loadedAtArrival = window.PlayerLoaded(); });
  Follow(startup);
  PlayerControl& control = InstallDesktop(window);
  window.LoadView();
  window.show();
  startup.WindowShown(control);
  control.OpenNames({later});
  control.Stop();
  // Past the first picture and the unexposed window's wait alike.
  QTest::qWait(400);
  EXPECT_EQ(startup.CurrentStage(), Stage::Shown);
  EXPECT_FALSE(window.PlayerLoaded());
  EXPECT_FALSE(platform.Playing());
  EXPECT_EQ(window.LstFiles->count(), 0);

  opened.set_value();
  ASSERT_TRUE(QTest::qWaitFor([&] { return startup.CurrentStage() == Stage::Running; }, 5000));
  QTest::qWait(20);
  EXPECT_FALSE(loadedAtArrival);
  EXPECT_EQ(stages, (std::vector<Stage>{Stage::Shown, Stage::Loading, Stage::Running}));
  // The command line's song started, then the open replaced it, then the
  // Stop that came last stopped it.
  EXPECT_EQ(window.LstFiles->count(), 1);
  EXPECT_EQ(window.LstFiles->item(0)->text().toStdString(), "later.mid");
  EXPECT_EQ(window.Transport(), FrmPlayer::TransportState::Stopped);
  EXPECT_TRUE(boxes.Shown().empty());
  window.close();
}

// A module that is there at once still waits for the window's first picture;
// a window the screen does not show loads all the same, a moment later.
TEST_F(Stages, AnUnshownWindowLoadsAMomentAfterTheModule) {
  const std::string first = Song("first.mid");
  SetArguments({first});
  FrmPlayer window;
  Startup startup([] { return MusicModuleOpening{}; }, nullptr);
  Follow(startup);
  PlayerControl& control = InstallDesktop(window);
  window.LoadView();
  startup.WindowShown(control);
  QTest::qWait(100);
  EXPECT_TRUE(startup.ModuleOpened());
  EXPECT_EQ(startup.CurrentStage(), Stage::Shown);
  EXPECT_FALSE(platform.Playing());

  ASSERT_TRUE(QTest::qWaitFor([&] { return platform.PlayingFile() == first; }, 5000));
  EXPECT_EQ(startup.CurrentStage(), Stage::Running);
  EXPECT_EQ(stages, (std::vector<Stage>{Stage::Shown, Stage::Loading, Stage::Running}));
}

}  // namespace
}  // namespace tw
