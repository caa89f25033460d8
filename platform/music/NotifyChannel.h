#pragma once

#include <atomic>
#include <cstdint>

namespace tw {

class DirectXEvent;

// One notification channel of CreateEvent: its id, its receiver, and the
// signals not yet handed to the GUI thread.
//
// Signal() may be called on any thread, the audio thread included, and
// allocates nothing and takes no lock: it counts the signal and, when the
// count leaves zero, wakes the GUI thread once through an eventfd. The GUI
// thread takes the count and calls receiver->DXCallback(id) that many times
// (see Notifier): one hand-off from the rendering thread to the GUI thread.
class NotifyChannel {
 public:
  NotifyChannel(std::int32_t id, int wakeFd) noexcept : id_(id), wakeFd_(wakeFd) {}

  void Signal() noexcept;

  std::int32_t Id() const noexcept { return id_; }
  // The signals counted since the last call; GUI thread.
  int TakeSignals() noexcept { return pending_.exchange(0, std::memory_order_acq_rel); }
  bool HasSignals() const noexcept { return pending_.load(std::memory_order_acquire) != 0; }
  // Set once a performance has used the channel; GUI thread.
  void MarkAttached() noexcept { attached_ = true; }
  bool Attached() const noexcept { return attached_; }

 private:
  const std::int32_t id_;
  const int wakeFd_;
  std::atomic<int> pending_{0};
  bool attached_ = false;
};

}  // namespace tw
