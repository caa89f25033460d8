#pragma once

#include <string>

class QWidget;

namespace tw {

struct FileDialogRequest;

// Installs the real file dialog behind CmDlg: a modal Qt file dialog that
// offers the request's filters in their order with their labels, shows the
// one asked for first, takes the title, lets several files be chosen only
// when asked to, refuses names that do not exist where the flags say so and
// asks before replacing a file on Save. Call once the QApplication exists.
void InstallQtFileDialog();

// Shows one dialog for the request, modal over parent, and returns the
// answer in CmDlg's form. The installed handler calls this.
std::string RunQtFileDialog(const FileDialogRequest& request, QWidget* parent);

}  // namespace tw
