#pragma once

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <fstream>
#include <string>

#include "app/desktop/Desktop.h"
#include "app/desktop/PlayerControl.h"
#include "platform/dialogs/CmDlg.h"
#include "support/FileDialogAnswerer.h"
#include "tests/app/window/TransportFixture.h"

namespace tw::test {

// The shown player with its desktop pieces installed (keys, drops, names,
// the control the session bus uses), and a folder for files that must exist.
class DesktopTest : public TransportTest {
 public:
  void SetUp() override {
    TransportTest::SetUp();
    if (HasFatalFailure()) {
      return;
    }
    control = &InstallDesktop(*window);
    ASSERT_TRUE(folder.isValid());
  }

  // A real file the fake also plays (length in seconds at 120 bpm).
  std::string RealSong(const std::string& name, std::int32_t seconds = 120) {
    const std::string path = folder.path().toStdString() + "/" + name;
    std::ofstream(path) << "MThd";
    fake.AddSong(path, seconds * kTicksPerSecondAt120);
    return path;
  }
  std::string RealFile(const std::string& name, const std::string& bytes) {
    const std::string path = folder.path().toStdString() + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  // A drag that enters the window and is dropped on the play list's side,
  // sent as the window system sends it. Returns whether the window took it.
  bool Drop(const QList<QUrl>& urls) {
    QMimeData data;
    data.setUrls(urls);
    const QPoint at(window->width() - 40, window->height() / 2);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window.get(), &enter);
    if (!enter.isAccepted()) {
      return false;
    }
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window.get(), &drop);
    // Refusals and the first song come once the drop has been answered.
    HandlePosted();
    return drop.isAccepted();
  }
  static QUrl Local(const std::string& path) { return QUrl::fromLocalFile(QString::fromStdString(path)); }

  QTemporaryDir folder;
  FileDialogAnswerer dialogs;
  PlayerControl* control = nullptr;
};

// The same, with the window active, so that keys reach it and screen readers
// see its focus.
class ActiveDesktopTest : public DesktopTest {
 public:
  void SetUp() override {
    DesktopTest::SetUp();
    if (HasFatalFailure()) {
      return;
    }
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  }
};

}  // namespace tw::test
