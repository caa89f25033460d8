#include <QApplication>

#include "app/FrmPlayer.h"
#include "platform/process/Process.h"
#include "platform/ui/QtMsgBox.h"

int main(int argc, char** argv) {
  tw::InitProcess(argc, argv);
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Tunewheel"));
  tw::InstallQtMsgBox();

  tw::FrmPlayer window;
  window.show();
  return QApplication::exec();
}
