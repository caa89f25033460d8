#pragma once

#include <thread>

namespace tw {

// Reads, on a thread of its own, the configuration that building and
// showing the window would otherwise read on the GUI thread: fontconfig's
// (the fonts of the first text measured). The library keeps what it read for
// the whole process and guards it itself, so the GUI thread finds it ready,
// or waits for it inside the library as it would have read it. Started first
// thing in main, before the application object; joined when it goes.
class StartupReader {
 public:
  StartupReader();
  ~StartupReader();
  StartupReader(const StartupReader&) = delete;
  StartupReader& operator=(const StartupReader&) = delete;

 private:
  std::thread thread_;
};

}  // namespace tw
