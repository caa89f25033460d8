#include "platform/ui/QtFileDialog.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

#include "platform/dialogs/CmDlg.h"

namespace tw {

namespace {

// A file dialog that also refuses a Save name in a folder that does not exist,
// which Qt's own dialog would accept and leave for the write to fail.
class CheckedFileDialog : public QFileDialog {
 public:
  CheckedFileDialog(QWidget* parent, bool pathMustExist)
      : QFileDialog(parent), pathMustExist_(pathMustExist) {}

  void accept() override {
    const QStringList files = selectedFiles();
    if (pathMustExist_ && acceptMode() == AcceptSave && !files.isEmpty()) {
      const QFileInfo info(files.first());
      if (!info.isDir() && !QFileInfo(info.absolutePath()).isDir()) {
        QMessageBox::warning(this, windowTitle(),
                             QStringLiteral("La cartella %1 non esiste.").arg(info.absolutePath()));
        return;
      }
    }
    QFileDialog::accept();
  }

 private:
  bool pathMustExist_;
};

// Qt reads a filter's patterns from the parenthesised end of its text and
// splits them on blanks only, so the dialog is given its own form of each
// filter and the combo box then shows the caller's label unchanged.
QString QtFilterText(int index, const FileFilter& filter) {
  QStringList patterns;
  for (const std::string& pattern : filter.Patterns) {
    // On this platform "*.*" would hide every file without a dot; a user who
    // asks for all files means all of them.
    patterns << (pattern == "*.*" ? QStringLiteral("*") : QString::fromUtf8(pattern));
  }
  // The number keeps two filters with equal patterns apart.
  return QStringLiteral("%1 (%2)").arg(index).arg(patterns.join(QLatin1Char(' ')));
}

std::string Bytes(const QString& path) { return QFile::encodeName(path).toStdString(); }

// The folder the user last chose a file in, with any of the program's file
// dialogs in this run. A dialog asked for without a name opens there, as the
// desktop's own dialogs do for a program: a user who opened a song from a
// folder finds the next song, or the place to save the list, beside it,
// rather than in whatever folder the program was started from.
QString& LastFolder() {
  static QString folder;
  return folder;
}

}  // namespace

std::string RunQtFileDialog(const FileDialogRequest& request, QWidget* parent) {
  CheckedFileDialog dialog(parent, (request.Flags & kOfnPathMustExist) != 0);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  if (!request.DialogTitle.empty()) {
    dialog.setWindowTitle(QString::fromUtf8(request.DialogTitle));
  }
  if (request.Kind == FileDialogKind::Save) {
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, (request.Flags & kOfnOverwritePrompt) == 0);
  } else if ((request.Flags & kOfnAllowMultiSelect) != 0) {
    dialog.setFileMode(QFileDialog::ExistingFiles);
  } else if ((request.Flags & kOfnFileMustExist) != 0) {
    dialog.setFileMode(QFileDialog::ExistingFile);
  } else {
    dialog.setFileMode(QFileDialog::AnyFile);
  }

  const std::vector<FileFilter> filters = ParseFileFilter(request.Filter);
  QStringList qtFilters;
  for (std::size_t i = 0; i < filters.size(); ++i) {
    qtFilters << QtFilterText(static_cast<int>(i) + 1, filters[i]);
  }
  if (!qtFilters.isEmpty()) {
    dialog.setNameFilters(qtFilters);
    const int first =
        request.FilterIndex >= 1 && request.FilterIndex <= qtFilters.size() ? request.FilterIndex - 1 : 0;
    dialog.selectNameFilter(qtFilters.at(first));
    if (auto* combo = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"))) {
      for (int i = 0; i < combo->count() && i < static_cast<int>(filters.size()); ++i) {
        combo->setItemText(i, QString::fromUtf8(filters[static_cast<std::size_t>(i)].Label));
      }
    }
  }
  if (!request.FileName.empty()) {
    dialog.selectFile(QString::fromUtf8(request.FileName));
  } else if (!LastFolder().isEmpty() && QFileInfo(LastFolder()).isDir()) {
    dialog.setDirectory(LastFolder());
  }

  if (dialog.exec() != QDialog::Accepted) {
    return {};
  }
  const QStringList files = dialog.selectedFiles();
  if (files.isEmpty()) {
    return {};
  }
  LastFolder() = QFileInfo(files.first()).absolutePath();
  // Only a multiple selection answers several names; otherwise the first name
  // is the one typed or picked, as the dialog itself takes it.
  if (files.size() == 1 || dialog.fileMode() != QFileDialog::ExistingFiles) {
    return Bytes(QDir::cleanPath(files.first()));
  }
  // Several files: they share the folder the dialog shows.
  std::string answer = Bytes(QDir::cleanPath(QFileInfo(files.first()).absolutePath()));
  for (const QString& file : files) {
    answer += kSelectionSeparator;
    answer += Bytes(QFileInfo(file).fileName());
  }
  return answer;
}

void InstallQtFileDialog() {
  SetFileDialogHandler([](const FileDialogRequest& request) {
    return RunQtFileDialog(request, QApplication::activeWindow());
  });
}

}  // namespace tw
