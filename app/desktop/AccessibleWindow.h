#pragma once

#include <QAccessibleWidget>

namespace tw {

class FrmPlayer;

// What assistive tools see of the player's window: a window (a frame, to the
// desktop's accessibility layer) named by its title, whose children are the
// controls a user reads or acts on. The lines, rectangles and pictures drawn
// on it are decoration and are left out; the two knobs, pictures too, stay
// (AccessibleKnob.h).
class AccessibleWindow : public QAccessibleWidget {
 public:
  explicit AccessibleWindow(FrmPlayer* window);

  // The factory for QAccessible::installFactory: the player's window, else null.
  static QAccessibleInterface* Describe(const QString& className, QObject* object);

  int childCount() const override;
  QAccessibleInterface* child(int index) const override;
  int indexOfChild(const QAccessibleInterface* child) const override;

 private:
  QList<QWidget*> Controls() const;
};

}  // namespace tw
