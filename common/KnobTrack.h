#pragma once

namespace tw {

// A knob on a horizontal track: the track's ends X1 and X2 and the knob's
// width, in twips. The knob's left edge travels from X1 to X2 less its width,
// so that the whole knob stays on the track; a place along the track is a
// fraction of that travel, 0 at the left end and 1 at the right.
//
// Nothing is clamped here: a knob off its track gives a fraction outside 0 to
// 1, and a track no longer than its knob a travel of 0 or less, which each
// caller handles as its own rule says.
struct KnobTrack {
  double X1 = 0;
  double X2 = 0;
  double KnobWidth = 0;

  // How far the left edge can move.
  constexpr double Travel() const noexcept { return X2 - KnobWidth - X1; }
  // The fraction of the travel a left edge stands at.
  constexpr double FractionAt(double left) const noexcept { return (left - X1) / Travel(); }
  // The left edge at a fraction of the travel.
  constexpr double LeftAt(double fraction) const noexcept { return X1 + fraction * Travel(); }
};

}  // namespace tw
