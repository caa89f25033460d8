#pragma once

namespace tw {

// Installs the real message box: a modal QMessageBox with the icon the style
// asks for and one OK button. Call once the QApplication exists.
void InstallQtMsgBox();

}  // namespace tw
