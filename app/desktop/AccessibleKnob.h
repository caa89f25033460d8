#pragma once

#include <QAccessibleValueInterface>
#include <QAccessibleWidget>

namespace tw {

class FrmPlayer;
class PictureItem;

// What assistive tools see of the window's two knobs: sliders with a value
// that a tool reads and sets.
// - The volume knob (ImgVolume): 0 to 100, the level the knob's place gives
//   the engine. Setting a value moves the knob there as the keys move it
//   (PlayerControl::SetVolume, the drag command), rounded to a whole level.
// - The seek knob (ImgSeek): the loaded song's position in seconds, 0 to its
//   length. Setting a value moves the knob there as the keys do
//   (PlayerControl::StepSeekKnob), so it takes effect while a song plays and
//   lands on the whole hundredth of the song that a drag there would give;
//   paused or stopped, nothing moves, as with the keys.
// Both offer the increase and decrease actions, a key's step (a twentieth).
class AccessibleKnob : public QAccessibleWidget, public QAccessibleValueInterface {
 public:
  AccessibleKnob(PictureItem* knob, FrmPlayer& window);

  // The factory for QAccessible::installFactory: a knob of the player's
  // window, else null.
  static QAccessibleInterface* Describe(const QString& className, QObject* object);

  void* interface_cast(QAccessible::InterfaceType t) override;
  QString text(QAccessible::Text t) const override;

  QVariant currentValue() const override;
  void setCurrentValue(const QVariant& value) override;
  QVariant maximumValue() const override;
  QVariant minimumValue() const override;
  QVariant minimumStepSize() const override;

  QStringList actionNames() const override;
  void doAction(const QString& actionName) override;
  QStringList keyBindingsForAction(const QString& actionName) const override;

 private:
  bool IsVolume() const;

  FrmPlayer& window_;
};

// Announces each move of a knob (a drag, a key, the position's tick, a media
// control) to assistive tools as a change of its value. Once per window.
void AnnounceKnobValues(FrmPlayer& window);

}  // namespace tw
