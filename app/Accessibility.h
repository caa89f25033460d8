#pragma once

namespace tw {

class FrmPlayer;

// Names for assistive tools and tooltips for every button, knob, box and the
// list, in the window's words; each row of the list and the file box show the
// full path as their tooltip.
void DescribeControls(FrmPlayer& window);

}  // namespace tw
