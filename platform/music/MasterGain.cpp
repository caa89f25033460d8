#include "platform/music/MasterGain.h"

#include <algorithm>
#include <cmath>

namespace tw {

void MasterGain::SetLevel(std::int32_t hundredthsDb) noexcept {
  target_.store(static_cast<float>(std::pow(10.0, hundredthsDb / 2000.0)), std::memory_order_relaxed);
}

void MasterGain::Apply(float* left, float* right, int frames) noexcept {
  const float target = target_.load(std::memory_order_relaxed);
  if (!started_) {
    // The first sound starts at the level set for it: there is no earlier
    // level to move from.
    gain_ = target;
    started_ = true;
  }
  if (target != gain_) {
    const float step = (target - gain_) / static_cast<float>(std::max(frames, 1));
    for (int i = 0; i < frames; ++i) {
      const float g = gain_ + step * static_cast<float>(i + 1);
      left[i] *= g;
      right[i] *= g;
    }
    gain_ = target;
  } else if (gain_ != 1.0f) {
    for (int i = 0; i < frames; ++i) {
      left[i] *= gain_;
      right[i] *= gain_;
    }
  }
}

}  // namespace tw
