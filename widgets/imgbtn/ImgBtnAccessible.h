#pragma once

#include <QAccessibleWidget>

namespace tw {

class ImgBtn;

// What assistive tools (a screen reader, through Qt's accessibility bridge)
// see of an ImgBtn: a button named by its caption and described by its
// tooltip, with a press action that is a click (ImgBtn::PerformClick). A
// toggle (StrokeType 1) is a checkable button whose Value -1 reads as checked
// and pressed, the way Qt shows its own toggle buttons. A disabled button
// (its Enabled property) reads as disabled and offers no press. The caption
// and the pictures are the button's drawing, not parts a user acts on: the
// button shows no children.
class ImgBtnAccessible : public QAccessibleWidget {
 public:
  explicit ImgBtnAccessible(ImgBtn* button);

  QAccessible::State state() const override;
  QString text(QAccessible::Text t) const override;

  int childCount() const override;
  QAccessibleInterface* child(int index) const override;
  int indexOfChild(const QAccessibleInterface* child) const override;
  QAccessibleInterface* childAt(int x, int y) const override;

  QStringList actionNames() const override;
  void doAction(const QString& actionName) override;
  QStringList keyBindingsForAction(const QString& actionName) const override;

 private:
  ImgBtn* Button() const;
};

// Lets Qt describe every ImgBtn by ImgBtnAccessible. The button's constructor
// calls it; later calls do nothing.
void InstallImgBtnAccessibility();

}  // namespace tw
