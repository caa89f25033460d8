#pragma once

#include <algorithm>
#include <chrono>
#include <optional>

namespace tw {

// The audio output's decisions, as plain functions of the times involved, so
// that they are tested on a clock of the test's own. Times are steady_clock's.
namespace OutputRules {

using Clock = std::chrono::steady_clock;

// Voices still ringing hold the output open, but no longer than this: a
// voice that never ends must not keep the device open for ever.
inline constexpr auto kLongestTail = std::chrono::seconds(5);
// A driver whose thread has ended (on a write error: the server died, or took
// the stream) has lost its device at once; one whose thread lives but has
// asked for no sound for this long is taken as lost too (a server that hangs,
// or a thread starved so long that the sound has broken off anyway). The
// first is the usual way a device goes, and the check's period finds it
// within a tenth of a second; the second waits longer, so that a busy machine
// does not lose its stream for a moment's delay.
inline constexpr auto kStallLimit = std::chrono::milliseconds(1500);
inline constexpr auto kCheckPeriod = std::chrono::milliseconds(50);
// Opening again after a lost or missing device: soon at first, then less and
// less often, never more than a second apart, so a sound server that comes
// back is heard again within about a second without a busy loop meanwhile.
inline constexpr auto kFirstRetry = std::chrono::milliseconds(100);
inline constexpr auto kLongestRetry = std::chrono::milliseconds(1000);

// Whether the output closes now: nothing has played since quietSince (none:
// something plays), for at least quietBeforeClosing, and the voices have rung
// out or the longest tail has passed.
inline bool ShouldClose(std::optional<Clock::time_point> quietSince, int voices, Clock::time_point now,
                        Clock::duration quietBeforeClosing) {
  if (!quietSince) {
    return false;
  }
  const auto quiet = now - *quietSince;
  return quiet >= quietBeforeClosing && (voices == 0 || quiet >= kLongestTail);
}

// A new stream may take a while to start: a sound server fills its buffer
// and waits for its sink before asking for more (about two seconds seen on
// a null sink).
inline constexpr auto kStartLimit = std::chrono::seconds(4);

// Whether a driver whose last buffer was asked for at lastRender has lost its
// device; running: its stream has started (the device plays what it asks for);
// threadAlive: its thread has not ended.
inline bool Lost(Clock::time_point lastRender, Clock::time_point now, bool running, bool threadAlive) {
  if (!threadAlive) {
    return true;
  }
  return now - lastRender >= (running ? Clock::duration(kStallLimit) : Clock::duration(kStartLimit));
}

// The wait before the next try to open, after failedTries tries in a row failed.
inline Clock::duration RetryDelay(int failedTries) {
  auto delay = std::chrono::duration_cast<Clock::duration>(kFirstRetry);
  for (int i = 1; i < failedTries && delay < kLongestRetry; ++i) {
    delay *= 2;
  }
  return std::min<Clock::duration>(delay, kLongestRetry);
}

}  // namespace OutputRules
}  // namespace tw
