#pragma once

namespace tw {

// Keeps the output below full scale: the gain goes down at once when a sample
// would pass the ceiling and comes back up over the release time, so a loud
// song is compressed, never clipped. One thread only (the one that renders).
class PeakLimiter {
 public:
  static constexpr float kCeiling = 0.944f;  // -0.5 dBFS

  explicit PeakLimiter(double sampleRate) noexcept;
  // Limits frames of both channels in place, the two channels by one gain so
  // that the stereo image stays.
  void Apply(float* left, float* right, int frames) noexcept;
  // Forgets the gain reduction (the output starts afresh).
  void Reset() noexcept { gain_ = 1.0f; }

 private:
  float release_;
  float gain_ = 1.0f;
};

}  // namespace tw
