#pragma once

#include <functional>
#include <thread>

namespace tw {

// Reads, on a thread of its own, the configuration that building and
// showing the window would otherwise read on the GUI thread: fontconfig's
// (the fonts of the first text measured) and whatever the caller adds.
// Those libraries keep what they read for the whole process and guard it
// themselves, so the GUI thread finds it ready, or waits for it inside the
// library as it would have read it. Started first thing in main; joined when
// it goes.
class StartupReader {
 public:
  explicit StartupReader(std::function<void()> more);
  ~StartupReader();
  StartupReader(const StartupReader&) = delete;
  StartupReader& operator=(const StartupReader&) = delete;

 private:
  std::thread thread_;
};

}  // namespace tw
