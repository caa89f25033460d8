/*
 * Converts Qt's mouse-button and keyboard-modifier flags into the controls' bit-mask codes.
 */
#include "widgets/imgbtn/MouseCodes.h"

namespace tw {

// Each Qt button sets its own bit, and buttons with no code are dropped: left plus right gives 3.
std::int16_t ButtonCode(Qt::MouseButtons buttons) noexcept {
  std::int16_t code = 0;
  if (buttons.testFlag(Qt::LeftButton)) code |= kLeftButton;
  if (buttons.testFlag(Qt::RightButton)) code |= kRightButton;
  if (buttons.testFlag(Qt::MiddleButton)) code |= kMiddleButton;
  if (buttons.testFlag(Qt::BackButton)) code |= kBackButton;
  if (buttons.testFlag(Qt::ForwardButton)) code |= kForwardButton;
  return code;
}

// Only Shift, Ctrl and Alt count, and Meta is ignored: Shift plus Alt gives 5.
std::int16_t ShiftCode(Qt::KeyboardModifiers modifiers) noexcept {
  std::int16_t code = 0;
  if (modifiers.testFlag(Qt::ShiftModifier)) code |= kShiftMask;
  if (modifiers.testFlag(Qt::ControlModifier)) code |= kCtrlMask;
  if (modifiers.testFlag(Qt::AltModifier)) code |= kAltMask;
  return code;
}

}  // namespace tw
