#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/window/DrawnItems.h"
#include "app/window/FrmPlayer.h"
#include "engine/MdlDirectX7.h"
#include "platform/dialogs/CmDlg.h"
#include "platform/dialogs/MsgBox.h"
#include "platform/process/Process.h"
#include "playlist/MdlCodice.h"
#include "settings/PlayerSettings.h"
#include "support/FakeMusicPlatform.h"
#include "support/FileDialogAnswerer.h"
#include "support/MsgBoxRecorder.h"
#include "widgets/imgbtn/ImgBtn.h"

namespace tw {
namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Index of the first recorded call that starts with text, or -1.
long CallIndex(const std::vector<std::string>& calls, const std::string& text, long from = 0) {
  for (long i = from; i < static_cast<long>(calls.size()); ++i) {
    if (calls[static_cast<std::size_t>(i)].find(text) != std::string::npos) {
      return i;
    }
  }
  return -1;
}

// Settings as a previous run left them.
struct StoredSettings : PlayerSettingsTarget {
  float FormTop() const override { return 300; }
  float FormLeft() const override { return 450; }
  void SetFormTop(float) override {}
  void SetFormLeft(float) override {}
  std::int16_t LoopValue() const override { return 0; }
  void SetLoopValue(std::int16_t) override {}
  float VolumeKnobLeft() const override { return 4770; }
  void SetVolumeKnobLeft(float) override {}
};

// Each test starts a window over the fake platform, with its settings file in
// a folder of its own and the command line it names.
class Startup : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder.isValid());
    SetAppPath(folder.path().toStdString());
    SetCommandLine("");
    MdlCodice::ResetForTests();
    platform.Install();
    platform.AddSong("/music/x.mid", {768 * 4, 120.0, {}});
  }
  void TearDown() override {
    SetCommandLine("");
    MdlDirectX7::ResetForTests();
    MdlCodice::ResetForTests();
  }
  std::string SettingsFile() const { return folder.path().toStdString() + "/" + kSettingsFileName; }

  QTemporaryDir folder;
  test::FakeMusicPlatform platform;
  MsgBoxRecorder boxes;
  FileDialogAnswerer dialogs;
};

TEST_F(Startup, LoadsInOrderAndStaysStopped) {
  FrmPlayer window;
  window.Form_Load();
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Tunewheel 1.0 (15)"));
  const std::vector<std::string> calls = platform.Calls();
  const long init = CallIndex(calls, "Performance1.Init(");
  const long port = CallIndex(calls, "Performance1.SetPort(1,");
  const long volume = CallIndex(calls, "Performance1.SetMasterVolume(-750)");  // level 50
  EXPECT_GE(init, 0);
  EXPECT_GT(port, init);
  EXPECT_GT(volume, port);
  // Without settings: Loop pressed, the knob where the design puts it, Stopped.
  EXPECT_EQ(window.CmdLoop->Value(), -1);
  EXPECT_EQ(window.ImgVolume->Left(), 3180);
  EXPECT_EQ(window.CmdStop->Value(), -1);
  EXPECT_FALSE(window.Timer1->isActive());
  EXPECT_TRUE(boxes.Shown().empty());
  EXPECT_TRUE(dialogs.Shown().empty());
  // The loading made the file with its version record alone: 21 bytes.
  EXPECT_EQ(ReadAll(SettingsFile()), std::string("UIF - Versione = 1.0\0", 21));
}

// The settings are read after the engine's volume is set to 50 and before the
// command line's file plays, which takes its level from the loaded knob.
TEST_F(Startup, SettingsApplyBeforeTheCommandLineFilePlays) {
  StoredSettings stored;
  SaveSettingsTo(SettingsFile(), stored);
  SetCommandLine("\"/music/x.mid\"");
  FrmPlayer window;
  window.Form_Load();
  EXPECT_EQ(window.CmdLoop->Value(), 0);
  EXPECT_EQ(window.ImgVolume->Left(), 4770);
  EXPECT_EQ(window.FormTop(), 300);
  EXPECT_EQ(window.FormLeft(), 450);
  const std::vector<std::string> calls = platform.Calls();
  const long startVolume = CallIndex(calls, "SetMasterVolume(-750)");
  const long load = CallIndex(calls, "LoadSegment(/music/x.mid)");
  const long songVolume = CallIndex(calls, "SetMasterVolume(1000)", load);  // knob at the right end: 100
  EXPECT_GE(startVolume, 0);
  EXPECT_GT(load, startVolume);
  EXPECT_GT(songVolume, load);
  EXPECT_TRUE(platform.Playing());
  EXPECT_EQ(window.CmdPlay->Value(), -1);
}

TEST_F(Startup, TheCommandLineOpensOneName) {
  struct Case {
    const char* commandLine;
    int dialogs;          // Open dialogs shown
    const char* row;      // the list's one row, or nullptr for an empty list
    const char* playing;  // the file that plays, or nullptr
  };
  const Case cases[] = {
      {"\"/music/x.mid\"", 0, "x.mid", "/music/x.mid"},
      {"  \"/music/x.mid\"  ", 0, "x.mid", "/music/x.mid"},
      {"\"\"", 1, nullptr, nullptr},  // an empty name asks with the Open dialog
      {"x", 0, nullptr, nullptr},     // one character: nothing to open
      {"", 0, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.commandLine);
    SetUp();
    FileDialogAnswerer answerer;  // every dialog cancelled
    SetCommandLine(c.commandLine);
    FrmPlayer window;
    window.Form_Load();
    ASSERT_EQ(answerer.Shown().size(), static_cast<std::size_t>(c.dialogs));
    if (c.dialogs > 0) {
      EXPECT_EQ(answerer.Shown()[0].DialogTitle, "Apri File");
    }
    if (c.row == nullptr) {
      EXPECT_EQ(window.LstFiles->count(), 0);
    } else {
      ASSERT_EQ(window.LstFiles->count(), 1);
      EXPECT_EQ(window.LstFiles->item(0)->text().toStdString(), c.row);
      EXPECT_EQ(window.LstFiles->currentRow(), 0);
    }
    EXPECT_EQ(platform.Playing(), c.playing != nullptr);
    if (c.playing != nullptr) {
      EXPECT_EQ(platform.PlayingFile(), c.playing);
    }
    TearDown();
  }
}

// Picks an entry of the port box with the mouse, as the user does.
void PickPort(QComboBox& box, int row) {
  const QRect frame = box.rect();
  // The arrow at the right end opens the list; the text part is for typing.
  QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(frame.right() - 4, frame.center().y()));
  QAbstractItemView* view = box.view();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(view->window()));
  const QRect item = view->visualRect(box.model()->index(row, 0));
  // The open list ignores a release that comes within a double-click time of
  // its opening, so that the press that opened it cannot also choose.
  QTest::qWait(QApplication::doubleClickInterval() + 50);
  QTest::mouseMove(view->viewport(), item.center());
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, item.center());
}

TEST_F(Startup, ThePortBoxListsThePortsAndPassesTheChosenNumber) {
  platform.SetPortNames({"A", "B"});
  FrmPlayer window;
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  window.Form_Load();
  // No port is the synthesizer: the engine warned, and that is all.
  EXPECT_EQ(boxes.Shown().size(), 1u);
  boxes.Clear();
  ASSERT_EQ(window.CmbPort->count(), 2);
  EXPECT_EQ(window.CmbPort->itemText(0), QStringLiteral("1 - A"));
  EXPECT_EQ(window.CmbPort->itemText(1), QStringLiteral("2 - B"));
  EXPECT_EQ(window.CmbPort->currentIndex(), -1);
  EXPECT_EQ(window.CmbPort->currentText(), QStringLiteral("Microsoft Synthesizer"));

  platform.ClearCalls();
  PickPort(*window.CmbPort, 1);
  EXPECT_EQ(window.CmbPort->currentText(), QStringLiteral("2 - B"));
  EXPECT_EQ(MdlDirectX7::PortIndex(), 2);
  EXPECT_EQ(platform.Port(), 2);
  PickPort(*window.CmbPort, 0);
  EXPECT_EQ(platform.Port(), 1);
  EXPECT_TRUE(boxes.Shown().empty());
}

// A port that cannot be opened is reported, not fatal.
TEST_F(Startup, APortThatFailsIsReported) {
  platform.SetPortNames({"A", "B"});
  FrmPlayer window;
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  window.Form_Load();
  boxes.Clear();
  platform.FailOnce("SetPort");
  PickPort(*window.CmbPort, 1);
  ASSERT_EQ(boxes.Shown().size(), 1u);
  EXPECT_EQ(boxes.Shown()[0].Text, test::FakeMusicPlatform::FailureText("SetPort"));
  EXPECT_EQ(boxes.Shown()[0].Style, kVbInformation);
}

// A platform without output ports: the failure is shown and the window opens.
TEST_F(Startup, AFailingEngineLeavesTheWindowUsable) {
  platform.FailOn("DirectMusicPerformanceCreate");
  FrmPlayer window;
  window.Form_Load();
  ASSERT_EQ(boxes.Shown().size(), 1u);
  EXPECT_EQ(window.CmbPort->count(), 0);
  EXPECT_EQ(window.CmbPort->currentText(), QStringLiteral("Microsoft Synthesizer"));
  window.show();
  EXPECT_TRUE(window.close());
}

// Closing stops the song first and writes the settings after; it is never
// refused, even when stopping fails.
TEST_F(Startup, ClosingStopsThenSavesTheSettings) {
  SetCommandLine("\"/music/x.mid\"");
  FrmPlayer window;
  window.Form_Load();
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  ASSERT_TRUE(platform.Playing());
  QTest::mouseClick(window.CmdLoop, Qt::LeftButton);  // Loop off, to be saved
  ASSERT_EQ(window.CmdLoop->Value(), 0);

  // Stopping rebuilds the performance; its failure is shown while the Stop
  // command runs, and by then the settings must not have been written.
  platform.FailOnce("DirectMusicPerformanceCreate");
  std::string settingsWhileStopping = "(not stopped)";
  boxes.OnShow = [&](const MsgBoxRequest&) { settingsWhileStopping = ReadAll(SettingsFile()); };
  EXPECT_TRUE(window.close());
  EXPECT_FALSE(window.isVisible());
  EXPECT_FALSE(platform.Playing());
  EXPECT_EQ(window.CmdStop->Value(), -1);
  EXPECT_EQ(window.CmdPlay->Value(), 0);
  // While stopping, the file is still the one the loading made.
  EXPECT_EQ(settingsWhileStopping, std::string("UIF - Versione = 1.0\0", 21));
  // Then the four records, Loop released and the knob where it was.
  const std::string saved = ReadAll(SettingsFile());
  const std::string loopAndKnob("LoopMode = 0\0Volume = 3180\0", 27);
  ASSERT_GE(saved.size(), loopAndKnob.size());
  EXPECT_EQ(saved.substr(0, 32), std::string("UIF - Versione = 1.0\0Form.Top = ", 32)) << saved;
  EXPECT_EQ(saved.substr(saved.size() - loopAndKnob.size()), loopAndKnob) << saved;

  // The next run reads what this one wrote.
  SetCommandLine("");
  FrmPlayer next;
  next.Form_Load();
  EXPECT_EQ(next.CmdLoop->Value(), 0);
}

}  // namespace
}  // namespace tw
