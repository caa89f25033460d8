/*
 * Tests the player window's playlist buttons end to end. FrmPlayer is built and shown over a fake
 * music platform; FileDialogAnswerer supplies the user's file choices and MsgBoxRecorder catches
 * message boxes. SetUp points the app path at a temporary folder, clears the command line and the
 * playlist module's state, installs the fake platform with four songs, then loads and shows the
 * window. TearDown destroys the window before resetting engine and playlist state. Each test
 * clicks the real image buttons or calls OpenFiles, then checks list rows, text boxes, button
 * values, the timer, the port box and the logged platform calls.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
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
#include "support/FakeMusicPlatform.h"
#include "support/FileDialogAnswerer.h"
#include "support/MsgBoxRecorder.h"
#include "widgets/imgbtn/ImgBtn.h"

namespace tw {
namespace {

// 768 ticks a beat times 2 beats a second times 187 seconds gives 287232 ticks. The window shows
// that length as 0:3:7, which is 3 minutes and 7 seconds.
constexpr std::int32_t kTicksFor187Seconds = 768 * 2 * 187;  // 120 bpm: two beats a second

std::vector<std::string> Rows(const QListWidget* list) {
  std::vector<std::string> rows;
  rows.reserve(static_cast<std::size_t>(list->count()));
  for (int i = 0; i < list->count(); ++i) {
    rows.push_back(list->item(i)->text().toStdString());
  }
  return rows;
}

// A substring match, so "LoadSegment" matches a logged call with any arguments.
bool Called(const std::vector<std::string>& calls, const std::string& text) {
  for (const std::string& call : calls) {
    if (call.find(text) != std::string::npos) {
      return true;
    }
  }
  return false;
}

// A loaded, shown window over the fake music platform; the user answers the
// file dialog through the answerer and clicks the real buttons.
class PlaylistCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.isValid());
    SetAppPath(folder_.path().toStdString());
    SetCommandLine("");
    MdlCodice::ResetForTests();
    platform_.Install();
    for (const char* song : {"/music/x.mid", "/music/a.mid", "/music/b.mid", "/music/c.mid"}) {
      platform_.AddSong(song, test::FakeSong{kTicksFor187Seconds, 120.0, {}});
    }
    window_ = std::make_unique<FrmPlayer>();
    window_->Form_Load();
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    // Cleared after Form_Load so each test sees only the boxes its own actions show.
    boxes_.Clear();
  }
  void TearDown() override {
    // The window is destroyed before the engine and playlist state it uses are reset.
    window_.reset();
    MdlDirectX7::ResetForTests();
    MdlCodice::ResetForTests();
  }

  void Click(ImgBtn* button) { QTest::mouseClick(button, Qt::LeftButton); }

  QTemporaryDir folder_;
  test::FakeMusicPlatform platform_;
  MsgBoxRecorder boxes_;
  FileDialogAnswerer dialogs_;
  std::unique_ptr<FrmPlayer> window_;
};

TEST_F(PlaylistCommands, OpenPlaysTheChosenFileAndDisablesThePortBox) {
  FrmPlayer& w = *window_;
  w.ImgVolume->SetLeft(3000);  // level 50
  dialogs_.Answer("/music/x.mid");
  Click(w.CmdOpen);

  ASSERT_EQ(dialogs_.Shown().size(), 1u);
  EXPECT_EQ(dialogs_.Shown()[0].DialogTitle, "Apri File");
  EXPECT_EQ(Rows(w.LstFiles), std::vector<std::string>{"x.mid"});
  EXPECT_EQ(w.LstFiles->currentRow(), 0);
  EXPECT_EQ(w.TxtFile->text(), QStringLiteral("/music/x.mid"));
  EXPECT_EQ(w.TxtDurata->text(), QStringLiteral("0:3:7"));
  // Play is held down (-1) while Pause and Stop are up (0).
  EXPECT_EQ(w.CmdPlay->Value(), -1);
  EXPECT_EQ(w.CmdPause->Value(), 0);
  EXPECT_EQ(w.CmdStop->Value(), 0);
  EXPECT_TRUE(w.Timer1->isActive());
  EXPECT_FALSE(w.CmbPort->isEnabled());
  // The logged call must carry this exact text.
  EXPECT_TRUE(Called(platform_.Calls(), "SetMasterVolume(-750)"));
  EXPECT_TRUE(boxes_.Shown().empty());
}

TEST_F(PlaylistCommands, CancelledOpenChangesOnlyThePortBox) {
  FrmPlayer& w = *window_;
  w.OpenFiles(0, "/music/a.mid");  // one entry, nothing playing
  const std::size_t callsBefore = platform_.Calls().size();
  Click(w.CmdOpen);  // no answer prepared: the user cancels
  EXPECT_EQ(dialogs_.Shown().size(), 1u);
  EXPECT_EQ(Rows(w.LstFiles), std::vector<std::string>{"a.mid"});
  EXPECT_EQ(w.CmdStop->Value(), -1);
  EXPECT_EQ(platform_.Calls().size(), callsBefore);
  // The only change a cancelled Open makes: the port box, enabled after OpenFiles(0, ...) as the
  // Add test shows, ends disabled.
  EXPECT_FALSE(w.CmbPort->isEnabled());
  EXPECT_TRUE(boxes_.Shown().empty());
}

TEST_F(PlaylistCommands, AddAppendsSeveralFilesAndStartsNothing) {
  FrmPlayer& w = *window_;
  w.OpenFiles(0, "/music/x.mid");
  w.LstFiles->setCurrentRow(0);
  // The dialog answer is the folder followed by the names, separated by NUL characters. The
  // explicit length of 24 (6+1+5+1+5+1+5) keeps the embedded NULs that a C string would stop at.
  dialogs_.Answer(std::string("/music\0c.mid\0a.mid\0b.mid", 24));
  Click(w.CmdAdd);

  ASSERT_EQ(dialogs_.Shown().size(), 1u);
  EXPECT_EQ(dialogs_.Shown()[0].DialogTitle, "Aggiungi File");
  EXPECT_EQ(dialogs_.Shown()[0].Flags, 530948);
  EXPECT_EQ(Rows(w.LstFiles), (std::vector<std::string>{"x.mid", "c.mid", "a.mid", "b.mid"}));
  EXPECT_EQ(MdlCodice::EntryCount, 4);
  // Adding keeps the selection on x.mid and loads nothing, so Stop stays down and the port box
  // enabled.
  EXPECT_EQ(w.LstFiles->currentRow(), 0);
  EXPECT_EQ(w.CmdStop->Value(), -1);
  EXPECT_FALSE(w.Timer1->isActive());
  EXPECT_TRUE(w.CmbPort->isEnabled());
  EXPECT_FALSE(Called(platform_.Calls(), "LoadSegment"));
}

TEST_F(PlaylistCommands, SaveWritesTheListAfterItsNote) {
  FrmPlayer& w = *window_;
  // Length 18 is 6+1+5+1+5.
  dialogs_.Answer(std::string("/music\0a.mid\0b.mid", 18));
  Click(w.CmdAdd);
  const std::string out = folder_.path().toStdString() + "/saved.m3u";
  dialogs_.Answer(out);
  Click(w.CmdSave);

  ASSERT_EQ(dialogs_.Shown().size(), 2u);
  EXPECT_EQ(dialogs_.Shown()[1].Kind, FileDialogKind::Save);
  EXPECT_EQ(dialogs_.Shown()[1].DialogTitle, "Aggiungi File");  // left from Add
  EXPECT_EQ(boxes_.Texts(),
            std::vector<std::string>{"Temporaneamente sono salvati solo i percorsi assoluti."});
  std::ifstream in(out, std::ios::binary);
  const std::string written{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // Each full path is written on its own line ending in CR LF, with no header line.
  EXPECT_EQ(written, "/music/a.mid\r\n/music/b.mid\r\n");
}

TEST_F(PlaylistCommands, AnEntryThatCannotLoadLeavesTheWindowAsItWas) {
  FrmPlayer& w = *window_;
  // No song is registered under this path, so loading the entry fails.
  dialogs_.Answer("/music/missing.mid");
  Click(w.CmdOpen);
  EXPECT_EQ(Rows(w.LstFiles), std::vector<std::string>{"missing.mid"});
  ASSERT_EQ(boxes_.Shown().size(), 1u);
  EXPECT_EQ(boxes_.Shown()[0].Style, kVbInformation);
  EXPECT_EQ(w.LstFiles->currentRow(), -1);
  EXPECT_TRUE(w.TxtFile->text().isEmpty());
  EXPECT_TRUE(w.TxtDurata->text().isEmpty());
  EXPECT_EQ(w.CmdStop->Value(), -1);
  EXPECT_EQ(w.CmdPlay->Value(), 0);
  EXPECT_FALSE(w.Timer1->isActive());
  // The current index still moves to 1, the failed entry, although no list row is selected.
  EXPECT_EQ(MdlCodice::CurrentIndex, 1);
}

TEST_F(PlaylistCommands, APlaylistOpenedFromTheCommandLineNamePlaysItsFirstEntry) {
  FrmPlayer& w = *window_;
  const std::string list = folder_.path().toStdString() + "/mix.M3U";
  // A header line, CR LF line ends and an upper-case .M3U extension; the list is still read, and
  // only the two paths become entries.
  std::ofstream(list, std::ios::binary) << "#EXTM3U\r\n/music/b.mid\r\n/music/a.mid\r\n";
  // With -1 the first entry starts playing. With 0, as in the other tests, entries are added and
  // nothing starts.
  w.OpenFiles(-1, list);
  EXPECT_TRUE(dialogs_.Shown().empty());
  EXPECT_EQ(Rows(w.LstFiles), (std::vector<std::string>{"b.mid", "a.mid"}));
  EXPECT_EQ(w.TxtFile->text(), QStringLiteral("/music/b.mid"));
  EXPECT_EQ(w.CmdPlay->Value(), -1);
}

}  // namespace
}  // namespace tw
