/*
 * Describes an ImgBtn to Qt's accessibility layer and registers that description.
 * InstallImgBtnAccessibility registers DescribeImgBtn as a factory once per process. Qt then calls
 * DescribeImgBtn for objects by class name and gets an ImgBtnAccessible for each ImgBtn.
 * ImgBtnAccessible reads the button's own Enabled, StrokeType, Value, Caption and ToolTip each
 * time it is asked, so it keeps no state of its own. Its press and toggle actions both end in
 * PerformClick.
 */
#include "widgets/imgbtn/ImgBtnAccessible.h"

#include "common/Numeric.h"
#include "widgets/imgbtn/ImgBtn.h"

namespace tw {

namespace {

bool IsToggle(const ImgBtn& button) { return button.StrokeType() == 1; }

// Returns null for every other class name so that Qt goes on to other factories or its default
// interface.
QAccessibleInterface* DescribeImgBtn(const QString& className, QObject* object) {
  if (className != QLatin1String(ImgBtn::staticMetaObject.className())) {
    return nullptr;
  }
  // qobject_cast checks the object's real type, so a mismatched object yields null rather than a
  // wrong cast.
  auto* button = qobject_cast<ImgBtn*>(object);
  return button != nullptr ? new ImgBtnAccessible(button) : nullptr;
}

}  // namespace

ImgBtnAccessible::ImgBtnAccessible(ImgBtn* button) : QAccessibleWidget(button, QAccessible::Button) {}

// The static_cast holds because the only constructor takes an ImgBtn, so widget() is always one.
ImgBtn* ImgBtnAccessible::Button() const { return static_cast<ImgBtn*>(widget()); }

QAccessible::State ImgBtnAccessible::state() const {
  QAccessible::State state = QAccessibleWidget::state();
  const ImgBtn& button = *Button();
  // The button's own Enabled, which keeps the widget itself enabled.
  if (button.Enabled() == kFalse) {
    // A disabled button is also reported as not focusable.
    state.disabled = true;
    state.focusable = false;
  }
  if (IsToggle(button)) {
    state.checkable = true;
    // Only Value kTrue counts as checked, and pressed mirrors it, so a checked toggle reads as
    // held down.
    state.checked = button.Value() == kTrue;
    state.pressed = state.checked;
  }
  return state;
}

// A name or a description given to the widget itself wins, as for any widget.
QString ImgBtnAccessible::text(QAccessible::Text t) const {
  const ImgBtn& button = *Button();
  switch (t) {
    case QAccessible::Name:
      if (!button.accessibleName().isEmpty()) {
        return button.accessibleName();
      }
      // Without an accessible name, the caption text becomes the name.
      return QString::fromStdString(button.Caption());
    case QAccessible::Description:
      if (!button.accessibleDescription().isEmpty()) {
        return button.accessibleDescription();
      }
      return QString::fromStdString(button.ToolTip());
    default:
      return QAccessibleWidget::text(t);
  }
}

int ImgBtnAccessible::childCount() const { return 0; }
QAccessibleInterface* ImgBtnAccessible::child(int) const { return nullptr; }
int ImgBtnAccessible::indexOfChild(const QAccessibleInterface*) const { return -1; }
QAccessibleInterface* ImgBtnAccessible::childAt(int, int) const { return nullptr; }

// A toggle's press is also offered as its toggle, the name that tools look
// for on a checkable control; both are the same click.
QStringList ImgBtnAccessible::actionNames() const {
  QStringList names;
  // A disabled button lists no actions at all, not even the base class's.
  if (Button()->Enabled() == kFalse) {
    return names;
  }
  names << pressAction();
  if (IsToggle(*Button())) {
    names << toggleAction();
  }
  // The base class's actions follow the button's own ones.
  names << QAccessibleWidget::actionNames();
  return names;
}

void ImgBtnAccessible::doAction(const QString& actionName) {
  // The toggle action is honoured only on a toggle; on other buttons it falls through to the base
  // class.
  if (actionName == pressAction() || (actionName == toggleAction() && IsToggle(*Button()))) {
    Button()->PerformClick();
    return;
  }
  QAccessibleWidget::doAction(actionName);
}

QStringList ImgBtnAccessible::keyBindingsForAction(const QString& actionName) const {
  if (actionName == pressAction() || actionName == toggleAction()) {
    // Both actions report Return, because a key press there ends in the same click.
    return {QStringLiteral("Return")};
  }
  return QAccessibleWidget::keyBindingsForAction(actionName);
}

void InstallImgBtnAccessibility() {
  // The function-local static runs its initializer only once, even with concurrent first calls, so
  // the factory is never installed twice.
  static const bool installed = [] {
    QAccessible::installFactory(&DescribeImgBtn);
    return true;
  }();
  (void)installed;
}

}  // namespace tw
