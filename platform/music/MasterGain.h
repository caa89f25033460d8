#pragma once

#include <atomic>
#include <cstdint>

namespace tw {

// The master level applied to the synthesizer's sound. SetLevel may be called
// on any thread; Apply runs on the thread that renders, which alone keeps the
// gain in use, and moves to a new level over one buffer so that a change never
// clicks.
class MasterGain {
 public:
  // The level in hundredths of a decibel; 0 leaves the sound as it is.
  void SetLevel(std::int32_t hundredthsDb) noexcept;
  // Multiplies frames of both channels by the gain, in place.
  void Apply(float* left, float* right, int frames) noexcept;

 private:
  std::atomic<float> target_{1.0f};
  float gain_ = 1.0f;
  bool started_ = false;
};

}  // namespace tw
