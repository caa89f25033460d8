/*
 * Presents the window's volume and seek knobs to assistive tools as sliders. Describe is installed
 * as a factory and wraps only a PictureItem that is one of those two knobs. The wrapper reads the
 * volume from the window and the position from the PlayerControl that is a child of the window,
 * and it writes through that control's volume and step calls. KnobAnnouncer filters both knobs'
 * events and turns each move into a value-change event. With no control present, the position
 * reads as zero and writes do nothing.
 */
#include "app/desktop/AccessibleKnob.h"

#include <QEvent>
#include <algorithm>
#include <cmath>

#include "app/desktop/PlayerControl.h"
#include "app/window/DrawnItems.h"
#include "app/window/FrmPlayer.h"
#include "common/Error.h"
#include "common/TimeText.h"

namespace tw {

namespace {

// Volume is offered in whole levels from 0 to 100, and SetVolume receives the level divided by
// this.
constexpr double kMaxLevel = 100;
constexpr double kKeyStep = 0.05;  // a twentieth of the travel, as an arrow key
constexpr double kMicrosPerSecond = 1e6;

// Null unless the object is a PictureItem whose parent is a FrmPlayer and which is that window's
// ImgVolume or ImgSeek.
FrmPlayer* WindowOf(QObject* object) {
  auto* knob = qobject_cast<PictureItem*>(object);
  if (knob == nullptr) {
    return nullptr;
  }
  auto* window = qobject_cast<FrmPlayer*>(knob->parentWidget());
  if (window == nullptr || (knob != window->ImgVolume && knob != window->ImgSeek)) {
    return nullptr;
  }
  return window;
}

// The control that the keys use; it is gone while the window is torn down.
PlayerControl* ControlOf(FrmPlayer& window) {
  // Null when no PlayerControl is a direct child, and every caller below then falls back to zero
  // or to doing nothing.
  return window.findChild<PlayerControl*>(QString(), Qt::FindDirectChildrenOnly);
}

std::int32_t VolumeLevel(const FrmPlayer& window) {
  try {
    return window.VolumePercent();
  } catch (const Error&) {
    return 0;  // a knob off its track: reads as the nearest end would
  }
}

double PositionSeconds(FrmPlayer& window) {
  const PlayerControl* control = ControlOf(window);
  // PositionUs is in microseconds: 2500000 reads as 2.5 seconds.
  return control != nullptr ? static_cast<double>(control->PositionUs()) / kMicrosPerSecond : 0.0;
}

// Sends a knob's value to assistive tools each time the knob moves.
class KnobAnnouncer : public QObject {
 public:
  explicit KnobAnnouncer(FrmPlayer& window) : QObject(&window) {
    window.ImgVolume->installEventFilter(this);
    window.ImgSeek->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // A knob's place is its value, so a Move event is a change of value; the work is skipped when
    // no assistive tool is active.
    if (event->type() == QEvent::Move && QAccessible::isActive()) {
      if (QAccessibleInterface* knob = QAccessible::queryAccessibleInterface(watched)) {
        if (QAccessibleValueInterface* value = knob->valueInterface()) {
          QAccessibleValueChangeEvent change(watched, value->currentValue());
          QAccessible::updateAccessibility(&change);
        }
      }
    }
    // The event always continues to the knob; this filter only listens.
    return QObject::eventFilter(watched, event);
  }
};

}  // namespace

// The window's other pictures are drawings, not knobs: Qt describes them.
QAccessibleInterface* AccessibleKnob::Describe(const QString& className, QObject* object) {
  if (className != QLatin1String(PictureItem::staticMetaObject.className())) {
    return nullptr;
  }
  FrmPlayer* window = WindowOf(object);
  return window != nullptr ? new AccessibleKnob(static_cast<PictureItem*>(object), *window) : nullptr;
}

AccessibleKnob::AccessibleKnob(PictureItem* knob, FrmPlayer& window)
    : QAccessibleWidget(knob, QAccessible::Slider), window_(window) {}

// Any knob other than the volume one is treated as the seek knob.
bool AccessibleKnob::IsVolume() const { return widget() == window_.ImgVolume; }

void* AccessibleKnob::interface_cast(QAccessible::InterfaceType t) {
  if (t == QAccessible::ValueInterface) {
    return static_cast<QAccessibleValueInterface*>(this);
  }
  return QAccessibleWidget::interface_cast(t);
}

// The value as the window would show it: a level, or the position as the
// position box writes it.
QString AccessibleKnob::text(QAccessible::Text t) const {
  if (t != QAccessible::Value) {
    return QAccessibleWidget::text(t);
  }
  if (IsVolume()) {
    return QString::number(VolumeLevel(window_));
  }
  // The cast drops the fraction, so 75.9 seconds is written as 75 whole seconds.
  return QString::fromStdString(FormatHms(static_cast<std::int32_t>(PositionSeconds(window_))));
}

QVariant AccessibleKnob::currentValue() const {
  if (IsVolume()) {
    return VolumeLevel(window_);
  }
  return PositionSeconds(window_);
}

void AccessibleKnob::setCurrentValue(const QVariant& value) {
  bool isNumber = false;
  const double wanted = value.toDouble(&isNumber);
  PlayerControl* control = ControlOf(window_);
  // A non-numeric value, NaN, infinity or a missing control is ignored.
  if (!isNumber || !std::isfinite(wanted) || control == nullptr) {
    return;
  }
  if (IsVolume()) {
    // Example: 42.6 is clamped, rounded to 43 and sent as 0.43; 150 is clamped to 100 and sent as
    // 1.0.
    control->SetVolume(std::round(std::clamp(wanted, 0.0, kMaxLevel)) / kMaxLevel);
    return;
  }
  // Example: for a 60 second song with the knob at 0.25, a wanted 30 gives a step of 0.5 minus
  // 0.25, so 0.25.
  const double length = window_.SongSeconds();
  if (length <= 0) {
    return;
  }
  // The keys' step, from where the knob is to where the value puts it.
  control->StepSeekKnob(std::clamp(wanted / length, 0.0, 1.0) - window_.SeekFraction());
}

// Volume bounds are ints and seek bounds are doubles in seconds, and minimumValue returns matching
// types.
QVariant AccessibleKnob::maximumValue() const {
  if (IsVolume()) {
    return static_cast<int>(kMaxLevel);
  }
  return window_.SongSeconds();
}

QVariant AccessibleKnob::minimumValue() const {
  if (IsVolume()) {
    return 0;
  }
  return 0.0;
}

QVariant AccessibleKnob::minimumStepSize() const {
  if (IsVolume()) {
    // 100 times 0.05 gives 5 levels; for a 200 second song the step is 10 seconds.
    return static_cast<int>(kMaxLevel * kKeyStep);
  }
  return window_.SongSeconds() * kKeyStep;
}

QStringList AccessibleKnob::actionNames() const {
  return QStringList{increaseAction(), decreaseAction()} + QAccessibleWidget::actionNames();
}

void AccessibleKnob::doAction(const QString& actionName) {
  PlayerControl* control = ControlOf(window_);
  const bool increase = actionName == increaseAction();
  // Names other than increase and decrease, and any action without a control, go to Qt's own
  // handling.
  if (control == nullptr || (!increase && actionName != decreaseAction())) {
    QAccessibleWidget::doAction(actionName);
    return;
  }
  // The step is a fraction of the knob's travel, the same for both knobs.
  const double step = increase ? kKeyStep : -kKeyStep;
  if (IsVolume()) {
    control->StepVolumeKnob(step);
  } else {
    control->StepSeekKnob(step);
  }
}

QStringList AccessibleKnob::keyBindingsForAction(const QString& actionName) const {
  if (actionName == increaseAction()) {
    return {QStringLiteral("Right")};
  }
  if (actionName == decreaseAction()) {
    return {QStringLiteral("Left")};
  }
  return QAccessibleWidget::keyBindingsForAction(actionName);
}

// The announcer is parented to the window and dies with it; a second call would install a second
// filter and announce each move twice.
void AnnounceKnobValues(FrmPlayer& window) { new KnobAnnouncer(window); }

}  // namespace tw
