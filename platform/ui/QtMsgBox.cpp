/*
 * Puts up the program's message boxes as modal Qt boxes over the active window. The icon comes
 * from the style's icon bits; other bits are ignored, and the box always answers OK.
 */
#include "platform/ui/QtMsgBox.h"

#include <QApplication>
#include <QMessageBox>

#include "platform/dialogs/MsgBox.h"

namespace tw {

namespace {
constexpr int kIconMask = 0x70;
constexpr int kVbCritical = 16;
constexpr int kVbQuestion = 32;
constexpr int kVbExclamation = 48;

// Only the bits under kIconMask choose the icon: style 49 (48 plus 1) gives 49 & 0x70 = 48, a
// warning. Any unlisted value, 0 among them, shows no icon.
QMessageBox::Icon IconFor(int style) {
  switch (style & kIconMask) {
    case kVbCritical:
      return QMessageBox::Critical;
    case kVbQuestion:
      return QMessageBox::Question;
    case kVbExclamation:
      return QMessageBox::Warning;
    case kVbInformation:
      return QMessageBox::Information;
    default:
      return QMessageBox::NoIcon;
  }
}
}  // namespace

void InstallQtMsgBox() {
  SetMsgBoxHandler([](const MsgBoxRequest& request) {
    QMessageBox box(IconFor(request.Style), QString::fromUtf8(request.Title), QString::fromUtf8(request.Text),
                    QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
    // The box offers nothing but OK, so the caller is told OK however it was closed.
    return kVbOk;
  });
}

}  // namespace tw
