#pragma once

#include <cstdint>

namespace tw {

// What the player settings read from and write to: the player window. The
// window implements it; tests implement it with plain members.
//
// Called on the window's thread only, once while the window loads
// (LoadSettings) and once while it unloads (SaveSettings).
//
// Positions are single-precision twips, as the window keeps them. The setters
// receive any finite value read from the file, without a check against the
// screen or the knob's track; a setter that cannot take a value may raise
// tw::Error, and loading then leaves that one setting as it was and goes on.
// Setters are called in the order of the records in the file, one per record,
// so a file may set the top without the left, or one of them twice.
class PlayerSettingsTarget {
 public:
  virtual ~PlayerSettingsTarget() = default;

  // The window's top and left edges, in screen coordinates ("Form.Top", "Form.Left").
  virtual float FormTop() const = 0;
  virtual float FormLeft() const = 0;
  virtual void SetFormTop(float top) = 0;
  virtual void SetFormLeft(float left) = 0;

  // CmdLoop's Value: -1 pressed (loop on), 0 released ("LoopMode"). Setting it
  // shows the pressed or released picture and raises no event.
  virtual std::int16_t LoopValue() const = 0;
  virtual void SetLoopValue(std::int16_t value) = 0;

  // The volume knob ImgVolume's Left, in the window ("Volume"). Setting it moves
  // the knob only; the engine's level follows the knob when the next song starts.
  virtual float VolumeKnobLeft() const = 0;
  virtual void SetVolumeKnobLeft(float left) = 0;
};

}  // namespace tw
