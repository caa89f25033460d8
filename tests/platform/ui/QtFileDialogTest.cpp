/*
 * Drives the Qt file dialog behind RunQtFileDialog the way a user would, then checks both the
 * window it shows and the text it answers. The fixture fills a temporary folder with six empty
 * files. Run then queues a zero-delay timer that fires inside the dialog's modal loop, waits for
 * the dialog to become the active modal widget, points it at that folder and hands it to a test
 * body that types names and clicks buttons. The helpers find the dialog's inner widgets by their
 * Qt object names and poll with WaitFor, because the file listing and any question boxes appear
 * only as events are processed.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <set>
#include <string>

#include "platform/dialogs/CmDlg.h"
#include "platform/ui/QtFileDialog.h"

namespace tw {
namespace {

// Three description|pattern pairs joined by bars, which the dialog must offer as three combo
// entries in this order. A filter index of 1 selects the first pair and 2 the second: the Open
// test sees combo index 0, and the Add test sees only MIDI files.
constexpr const char* kFilter =
    "Lista audio (*.m3u)|*.m3u|MIDI Files (*.mid; *.rmi)|*.mid; *.rmi|Tutti i file (*.*)|*.*";

// Checks the condition every 10 ms and lets Qt process events in between, so listings, timers and
// modal boxes can move on. With the default 5000 ms that is up to 500 checks, plus a final one
// after time runs out.
bool WaitFor(const std::function<bool()>& condition, int ms = 5000) {
  for (int waited = 0; waited < ms; waited += 10) {
    if (condition()) {
      return true;
    }
    QTest::qWait(10);
  }
  return condition();
}

// qobject_cast yields null for any other widget type, so a QMessageBox on top is never taken for
// the file dialog. Returns nullptr if no T becomes modal within WaitFor's default time.
template <typename T>
T* WaitForModal() {
  T* found = nullptr;
  WaitFor([&] {
    found = qobject_cast<T*>(QApplication::activeModalWidget());
    return found != nullptr;
  });
  return found;
}

// A save dialog's accept button is Save and any other dialog's is Open. Returns nullptr when there
// is no child named buttonBox.
QPushButton* AcceptButton(QFileDialog* dialog) {
  auto* box = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
  return box ? box->button(dialog->acceptMode() == QFileDialog::AcceptSave ? QDialogButtonBox::Save
                                                                           : QDialogButtonBox::Open)
             : nullptr;
}

// Types text into the name box, as a user does.
void Type(QFileDialog* dialog, const QString& text) {
  // ASSERT_NE inside a void helper returns from this helper only; the calling test body carries
  // on.
  auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  ASSERT_NE(edit, nullptr);
  edit->setFocus();
  // Clearing first stops text from an earlier Type on the same dialog from being joined to the new
  // name.
  edit->clear();
  QTest::keyClicks(edit, text);
}

// A real mouse click makes the dialog run its own acceptance steps, such as refusing a missing
// file or asking before replacing one.
void ClickAccept(QFileDialog* dialog) {
  QPushButton* accept = AcceptButton(dialog);
  ASSERT_NE(accept, nullptr);
  QTest::mouseClick(accept, Qt::LeftButton);
}

void TypeAndAccept(QFileDialog* dialog, const QString& text) {
  Type(dialog, text);
  ClickAccept(dialog);
}

// Reads the names shown under the view's current root index, which is the folder the user sees. A
// missing view gives an empty set, so comparisons simply fail.
std::set<std::string> ListedFiles(QFileDialog* dialog) {
  std::set<std::string> names;
  auto* view = dialog->findChild<QListView*>(QStringLiteral("listView"));
  if (view == nullptr) {
    return names;
  }
  const QModelIndex root = view->rootIndex();
  // The row count is read again on each pass because the model may still be adding rows.
  for (int row = 0; row < view->model()->rowCount(root); ++row) {
    names.insert(view->model()->index(row, 0, root).data().toString().toStdString());
  }
  return names;
}

class QtFileDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    // Each filter gets a distinct match: list.m3u for the playlist filter, a.mid, B.MID and c.rmi
    // for the MIDI filter in both letter cases, and README (no dot) and notes.txt only under all
    // files. Opening with WriteOnly creates each file empty.
    for (const char* name : {"a.mid", "B.MID", "c.rmi", "list.m3u", "README", "notes.txt"}) {
      QFile file(dir_.filePath(QString::fromLatin1(name)));
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    folder_ = dir_.path().toStdString();
  }

  // Shows the dialog for request; act plays the user while it is open, and a
  // dialog still open afterwards is cancelled so that a failed check cannot hang.
  std::string Run(const FileDialogRequest& request, const std::function<void(QFileDialog*)>& act) {
    // RunQtFileDialog below blocks until the dialog closes, so this zero-delay timer fires inside
    // its modal loop. The by-reference captures stay valid because Run does not return before
    // then.
    QTimer::singleShot(0, [&] {
      QPointer<QFileDialog> dialog = WaitForModal<QFileDialog>();
      if (dialog == nullptr) {
        ADD_FAILURE() << "no dialog was shown";
        return;
      }
      // Points the dialog at the temporary folder whatever folder it opened in, so names typed
      // later resolve there.
      dialog->setDirectory(dir_.path());
      act(dialog);
      // The QPointer turns null if the dialog is destroyed during act, so this never touches a
      // deleted dialog.
      if (dialog != nullptr && dialog->isVisible()) {
        dialog->reject();
      }
    });
    return RunQtFileDialog(request, nullptr);
  }

  // Open requests differ only in filter index, flags and title; the initial name is always empty.
  static FileDialogRequest OpenRequest(std::int16_t filterIndex, std::int32_t flags, const char* title) {
    return FileDialogRequest{FileDialogKind::Open, kFilter, filterIndex, "", 32767, flags, title};
  }

  QTemporaryDir dir_;
  std::string folder_;
};

TEST_F(QtFileDialogTest, OpenOffersTheFiltersInOrderAndAnswersOneFullPath) {
  const std::string answer = Run(OpenRequest(1, 530436, "Apri File"), [&](QFileDialog* dialog) {
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Apri File"));
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
    auto* combo = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    ASSERT_NE(combo, nullptr);
    ASSERT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->itemText(0), QStringLiteral("Lista audio (*.m3u)"));
    EXPECT_EQ(combo->itemText(1), QStringLiteral("MIDI Files (*.mid; *.rmi)"));
    EXPECT_EQ(combo->itemText(2), QStringLiteral("Tutti i file (*.*)"));
    // Filter index 1 in the request selects the first entry, the .m3u list.
    EXPECT_EQ(combo->currentIndex(), 0);
    // Only list.m3u matches *.m3u. The listing fills asynchronously, hence the wait.
    EXPECT_TRUE(WaitFor([&] { return ListedFiles(dialog) == std::set<std::string>{"list.m3u"}; }))
        << ListedFiles(dialog).size();

    // The user picks the next filter with the keyboard: both patterns apply,
    // in any letter case.
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_Down);
    EXPECT_TRUE(WaitFor([&] {
      return ListedFiles(dialog) == std::set<std::string>{"a.mid", "B.MID", "c.rmi"};
    }));
    QTest::keyClick(combo, Qt::Key_Down);
    EXPECT_TRUE(WaitFor([&] { return ListedFiles(dialog).count("README") == 1; }))
        << "all files includes names without a dot";

    // The answer is the dialog's folder, a slash, and the name as typed.
    TypeAndAccept(dialog, QStringLiteral("B.MID"));
  });
  EXPECT_EQ(answer, folder_ + "/B.MID");
}

// A dialog asked for without a name opens in the folder where a file was
// last chosen, whichever dialog chose it; a cancelled one moves nothing.
TEST_F(QtFileDialogTest, TheNextDialogOpensWhereAFileWasLastChosen) {
  // Choosing c.rmi in the temporary folder sets the folder that later dialogs without a name open
  // in.
  EXPECT_EQ(
      Run(OpenRequest(2, 530436, "Apri File"), [&](QFileDialog* dialog) { TypeAndAccept(dialog, "c.rmi"); }),
      folder_ + "/c.rmi");
  // The second pass shows that the first, cancelled Save dialog did not move that folder.
  for (int i = 0; i < 2; ++i) {
    QString opened;
    // No setDirectory here, so directory() reports where the dialog opened on its own.
    QTimer::singleShot(0, [&] {
      QPointer<QFileDialog> dialog = WaitForModal<QFileDialog>();
      ASSERT_NE(dialog, nullptr);
      opened = dialog->directory().absolutePath();
      dialog->reject();
    });
    EXPECT_EQ(RunQtFileDialog(FileDialogRequest{FileDialogKind::Save, "Lista audio (*.m3u)|*.m3u", 1, "",
                                                32767, 526342, ""},
                              nullptr),
              "");
    EXPECT_EQ(opened, dir_.path()) << "dialog " << i;
  }
}

TEST_F(QtFileDialogTest, AddShowsMidiFilesFirstAndAnswersSeveralNames) {
  const std::string answer = Run(OpenRequest(2, 530948, "Aggiungi File"), [&](QFileDialog* dialog) {
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Aggiungi File"));
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFiles);
    EXPECT_TRUE(WaitFor([&] {
      return ListedFiles(dialog) == std::set<std::string>{"a.mid", "B.MID", "c.rmi"};
    }));
    // Two quoted names typed in one box select both files of an ExistingFiles dialog.
    TypeAndAccept(dialog, QStringLiteral("\"c.rmi\" \"a.mid\""));
  });
  // A multiple answer is the folder followed by each name, each preceded by one NUL character, in
  // the order the names were typed.
  EXPECT_EQ(answer, folder_ + std::string(1, '\0') + "c.rmi" + std::string(1, '\0') + "a.mid");
}

TEST_F(QtFileDialogTest, NamesThatDoNotExistAreRefusedAndCancelAnswersNothing) {
  const std::string answer = Run(OpenRequest(1, 530436, "Apri File"), [&](QFileDialog* dialog) {
    TypeAndAccept(dialog, QStringLiteral("missing.mid"));
    // The dialog stays open because missing.mid does not exist; only Cancel ends it, and that
    // answers an empty string.
    EXPECT_TRUE(dialog->isVisible()) << "a missing file was accepted";
    auto* box = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    QTest::mouseClick(box->button(QDialogButtonBox::Cancel), Qt::LeftButton);
  });
  EXPECT_EQ(answer, "");
}

TEST_F(QtFileDialogTest, SaveAsksBeforeReplacingAFile) {
  const FileDialogRequest request{
      FileDialogKind::Save, "Lista audio (*.m3u)|*.m3u", 1, "", 32767, 526342, ""};
  int questions = 0;
  const std::string answer = Run(request, [&](QFileDialog* dialog) {
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
    // The first pass answers No, which must keep the dialog open; the second answers Yes and lets
    // the save complete.
    for (const auto button : {QMessageBox::No, QMessageBox::Yes}) {
      Type(dialog, QStringLiteral("list.m3u"));
      // Queued before the click because the replace question is modal: the click blocks in its
      // loop until this timer answers it. The button is captured by value because the loop
      // variable changes.
      QTimer::singleShot(0, [&, button] {
        auto* question = WaitForModal<QMessageBox>();
        if (question == nullptr) {
          return;
        }
        ++questions;
        QTest::mouseClick(question->button(button), Qt::LeftButton);
      });
      ClickAccept(dialog);
      // Waits until the question has closed, either back to the dialog (No) or with the dialog
      // hidden (Yes).
      WaitFor([&] { return QApplication::activeModalWidget() == dialog || !dialog->isVisible(); });
      if (button == QMessageBox::No) {
        EXPECT_TRUE(dialog->isVisible()) << "No must keep the dialog open";
      }
    }
  });
  EXPECT_EQ(questions, 2);
  EXPECT_EQ(answer, folder_ + "/list.m3u");
}

TEST_F(QtFileDialogTest, SaveRefusesAFolderThatDoesNotExist) {
  const FileDialogRequest request{
      FileDialogKind::Save, "Lista audio (*.m3u)|*.m3u", 1, "", 32767, 526342, ""};
  bool warned = false;
  const std::string answer = Run(request, [&](QFileDialog* dialog) {
    // The subfolder nowhere does not exist in the temporary folder, so the dialog warns instead of
    // accepting.
    Type(dialog, QStringLiteral("nowhere/new.m3u"));
    QTimer::singleShot(0, [&] {
      if (auto* warning = WaitForModal<QMessageBox>()) {
        warned = true;
        QTest::mouseClick(warning->button(QMessageBox::Ok), Qt::LeftButton);
      }
    });
    ClickAccept(dialog);
    // Once the warning is dismissed the dialog is modal again and still open, so Run rejects it
    // and the answer is empty.
    WaitFor([&] { return QApplication::activeModalWidget() == dialog; });
    EXPECT_TRUE(dialog->isVisible());
  });
  EXPECT_TRUE(warned);
  EXPECT_EQ(answer, "");
}

}  // namespace
}  // namespace tw
