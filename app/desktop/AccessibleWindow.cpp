/*
 * Shows the player's window to assistive tools as a window whose children are only its controls.
 * Describe wraps a FrmPlayer, and the child queries all go through Controls, which rebuilds the
 * list from the window's children on each call. That way, indexes and counts follow the widgets as
 * they are at that moment.
 */
#include "app/desktop/AccessibleWindow.h"

#include <QFocusFrame>

#include "app/window/DrawnItems.h"
#include "app/window/FrmPlayer.h"

namespace tw {

QAccessibleInterface* AccessibleWindow::Describe(const QString& className, QObject* object) {
  // A cheap name comparison comes first, so other classes never reach the cast.
  if (className != QLatin1String(FrmPlayer::staticMetaObject.className())) {
    return nullptr;
  }
  auto* window = qobject_cast<FrmPlayer*>(object);
  return window != nullptr ? new AccessibleWindow(window) : nullptr;
}

AccessibleWindow::AccessibleWindow(FrmPlayer* window) : QAccessibleWidget(window, QAccessible::Window) {}

// Qt's own rule for a widget's children (no other windows, no focus frame),
// without the drawings.
QList<QWidget*> AccessibleWindow::Controls() const {
  // object() is null once the window is gone.
  const auto* window = static_cast<const FrmPlayer*>(object());
  QList<QWidget*> controls;
  if (window == nullptr) {
    return controls;  // a description outliving its window has no children
  }
  for (QObject* child : window->children()) {
    auto* widget = qobject_cast<QWidget*>(child);
    // This skips non-widgets, other windows, the focus frame, and drawn lines and shapes.
    if (widget == nullptr || widget->isWindow() || qobject_cast<QFocusFrame*>(widget) != nullptr ||
        qobject_cast<LineItem*>(widget) != nullptr || qobject_cast<ShapeItem*>(widget) != nullptr) {
      continue;
    }
    // Pictures are dropped unless they are one of the two knobs.
    if (qobject_cast<PictureItem*>(widget) != nullptr && widget != window->ImgVolume &&
        widget != window->ImgSeek) {
      continue;
    }
    controls.append(widget);
  }
  return controls;
}

int AccessibleWindow::childCount() const { return static_cast<int>(Controls().size()); }

QAccessibleInterface* AccessibleWindow::child(int index) const {
  const QList<QWidget*> controls = Controls();
  if (index < 0 || index >= controls.size()) {
    return nullptr;
  }
  // An index is valid only against the list built in this same call.
  return QAccessible::queryAccessibleInterface(controls.at(index));
}

int AccessibleWindow::indexOfChild(const QAccessibleInterface* child) const {
  if (child == nullptr) {
    return -1;
  }
  auto* widget = qobject_cast<QWidget*>(child->object());
  // A widget that is not in the current list gives -1, as indexOf returns.
  return widget != nullptr ? static_cast<int>(Controls().indexOf(widget)) : -1;
}

}  // namespace tw
