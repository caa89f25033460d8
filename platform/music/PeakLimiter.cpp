/*
 * Scales both channels by one shared gain per frame: the gain drops at once so the louder channel
 * lands on kCeiling, then eases back toward 1 by a one-pole release.
 */
#include "platform/music/PeakLimiter.h"

#include <algorithm>
#include <cmath>

namespace tw {

namespace {

constexpr double kReleaseSeconds = 0.05;

}  // namespace

// At 48000 Hz, 1 - e^(-1/2400) ≈ 0.000417 of the gap to unity closes per frame.
PeakLimiter::PeakLimiter(double sampleRate) noexcept
    : release_(static_cast<float>(1.0 - std::exp(-1.0 / (kReleaseSeconds * sampleRate)))) {}

void PeakLimiter::Apply(float* left, float* right, int frames) noexcept {
  for (int i = 0; i < frames; ++i) {
    const float peak = std::max(std::fabs(left[i]), std::fabs(right[i]));
    if (peak * gain_ > kCeiling) {
      gain_ = kCeiling / peak;
    }
    left[i] *= gain_;
    right[i] *= gain_;
    // Recovery comes after scaling, so the frame that cut the gain is output exactly at the
    // ceiling.
    gain_ += (1.0f - gain_) * release_;
  }
}

}  // namespace tw
