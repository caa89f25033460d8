#pragma once

#include "common/Error.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <memory>
#include <string>
#include <vector>

#include "app/window/DrawnItems.h"
#include "app/window/FrmPlayer.h"
#include "common/Numeric.h"
#include "engine/MdlDirectX7.h"
#include "platform/dialogs/MsgBox.h"
#include "playlist/MdlCodice.h"
#include "support/FakeMusicPlatform.h"
#include "support/MsgBoxRecorder.h"
#include "tests/app/window/ShownPlayer.h"
#include "widgets/imgbtn/ImgBtn.h"

namespace tw::test {

inline constexpr std::int32_t kTicksPerSecondAt120 = 1536;

// The player window over the recording fake platform, shown on the offscreen
// screen, with an empty play list and a recorder answering every message box.
// The window is not loaded (no settings file, no command line): the engine is
// linked to it and started the way its load does.
class TransportTest : public ::testing::Test {
 public:
  void SetUp() override {
    fake.Install();
    ShowPlayer(window);
    if (HasFatalFailure()) {
      return;
    }
    // The channel the window listens on, until the next Stop builds another.
    const std::string marker = ".SetNotificationHandle(";
    for (const std::string& call : fake.Calls()) {
      if (const auto at = call.find(marker); at != std::string::npos) {
        channel = std::stoi(call.substr(at + marker.size()));
      }
    }
    ASSERT_NE(channel, 0);
    fake.ClearCalls();
  }

  void TearDown() override { ClosePlayer(window); }

  // Entries named by file; those with a length are songs the fake can load
  // (seconds at 120 bpm), the others fail to load.
  struct Song {
    std::string name;
    std::int32_t seconds = 0;  // 0 with playable false: a file that cannot be loaded
    bool playable = true;
  };
  void MakeSongs(const std::vector<Song>& songs) {
    for (const Song& song : songs) {
      const std::string path = "/songs/" + song.name;
      if (song.playable) {
        fake.AddSong(path, song.seconds * kTicksPerSecondAt120);
      }
      MdlCodice::AddEntry(*window, path);
    }
  }
  // A playable list of songs two minutes long.
  void MakeList(const std::vector<std::string>& names) {
    for (const std::string& name : names) {
      MakeSongs({{name, 120, true}});
    }
  }

  void SetLoop(bool on) { window->CmdLoop->SetValue(on ? kTrue : kFalse); }

  // Real mouse and key events on the real controls.
  // Lets the event loop run until what the window posted for later (the
  // notifications held by a command, the files of a drop, announcements) has
  // been handled: a marker posted now comes after all of it. Three rounds, for
  // what that work posts in turn.
  static void HandlePosted() {
    for (int round = 0; round < 3; ++round) {
      bool reached = false;
      QTimer::singleShot(0, [&reached] { reached = true; });
      ASSERT_TRUE(QTest::qWaitFor([&reached] { return reached; }, 10000));
    }
  }

  static void Click(QWidget* widget) {
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
  }
  QPoint RowCenter(int row) const {
    return window->LstFiles->visualItemRect(window->LstFiles->item(row)).center();
  }
  void ClickRow(int row) {
    QTest::mouseClick(window->LstFiles->viewport(), Qt::LeftButton, {}, RowCenter(row));
  }
  // A double click as the window system delivers it: press, release, the
  // double click in place of the second press, release.
  void DoubleClickRow(int row) {
    QWidget* viewport = window->LstFiles->viewport();
    const QPoint at = RowCenter(row);
    QTest::mouseClick(viewport, Qt::LeftButton, {}, at);
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, at);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, at);
  }
  void PressKey(Qt::Key key) { QTest::keyClick(window->LstFiles, key); }

  QPoint InWindow(QWidget* w, QPoint p) const { return w->mapTo(window.get(), p); }

  // Presses the buttons on the knob at `at` (pixels inside it), moves the
  // pointer by dx pixels, and releases them, as the window system delivers a
  // drag: the moves go to the knob also outside it.
  void Drag(PictureItem* knob, QPoint at, int dx, std::vector<Qt::MouseButton> buttons = {Qt::LeftButton}) {
    QWindow* handle = window->windowHandle();
    const QPoint start = InWindow(knob, at);
    for (const Qt::MouseButton b : buttons) QTest::mousePress(handle, b, {}, start);
    QTest::mouseMove(handle, start + QPoint(dx, 0));
    for (const Qt::MouseButton b : buttons) QTest::mouseRelease(handle, b, {}, start + QPoint(dx, 0));
  }

  // The song playing on the fake reaches its end, and the notification
  // reaches the window.
  void EndSong() {
    ASSERT_TRUE(fake.EndSong());
    fake.DeliverSignals();
  }

  // The transport state as the three toggles show it.
  std::string State() const {
    const std::int16_t play = window->CmdPlay->Value();
    const std::int16_t pause = window->CmdPause->Value();
    const std::int16_t stop = window->CmdStop->Value();
    if (play == kFalse && pause == kFalse && stop == kTrue) return "Stopped";
    if (play == kTrue && pause == kFalse && stop == kFalse) return "Playing";
    if (play == kFalse && pause == kTrue && stop == kFalse) return "Paused";
    return "play=" + std::to_string(play) + " pause=" + std::to_string(pause) +
           " stop=" + std::to_string(stop);
  }

  // The file the fake plays, without its folder; empty when nothing plays.
  std::string PlayingName() const {
    const std::string file = fake.PlayingFile();
    return file.empty() ? file : file.substr(file.rfind('/') + 1);
  }

  std::vector<std::string> Rows() const {
    std::vector<std::string> rows;
    for (int i = 0; i < window->LstFiles->count(); ++i) {
      rows.push_back(window->LstFiles->item(i)->text().toStdString());
    }
    return rows;
  }

  int SelectedRow() const {
    const auto selected = window->LstFiles->selectedItems();
    return selected.isEmpty() ? -1 : window->LstFiles->row(selected.front());
  }

  FakeMusicPlatform fake;
  MsgBoxRecorder boxes;
  std::int32_t channel = 0;
  std::unique_ptr<FrmPlayer> window;
};

// The message that loading a missing song of the fake list's folder shows.
inline std::string LoadFailure(const std::string& name) {
  try {
    RaiseFileError(kErrFileNotFound, "/songs/" + name);
  } catch (const Error& e) {
    return e.Description();
  }
  return {};
}

}  // namespace tw::test
