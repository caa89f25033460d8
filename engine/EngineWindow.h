#pragma once

#include <cstdint>

namespace tw {

class DirectXEvent;

// The engine's three reaches into the player window: its handle, the receiver
// of notifications, and the position timer switched off and on. The window
// implements this; tests use a fake. Called on the GUI thread only.
class EngineWindow {
 public:
  virtual ~EngineWindow() = default;
  virtual std::uintptr_t WindowHandle() = 0;
  virtual DirectXEvent* EventReceiver() = 0;
  virtual void SetTimer1Enabled(bool enabled) = 0;
};

}  // namespace tw
