#pragma once

namespace tw {

class FrmPlayer;

// Names for assistive tools and tooltips for every button, knob, box and the
// list, in the window's words; each row of the list and the file box show the
// full path as their tooltip. The knobs become sliders to assistive tools
// (AccessibleKnob.h; the buttons describe themselves, ImgBtnAccessible.h),
// Tab goes through the controls in reading order, and the focused button or
// knob is marked once the keyboard is used (FocusMark.h).
void DescribeControls(FrmPlayer& window);

}  // namespace tw
