#pragma once

#include <atomic>
#include <cstdint>

namespace tw {

class DirectXEvent;

// One notification channel of CreateEvent: its id, its receiver, and the
// signals not yet handed to the GUI thread.
//
// Signal() may be called on any thread, the audio thread included: it only
// counts the signal and wakes the GUI thread through an eventfd (no lock, no
// allocation). The GUI thread then turns each counted signal into one queued
// call of receiver->DXCallback(id) (see Notifier).
class NotifyChannel {
 public:
  NotifyChannel(std::int32_t id, DirectXEvent* receiver, int wakeFd) noexcept
      : id_(id), receiver_(receiver), wakeFd_(wakeFd) {}

  void Signal() noexcept;

  std::int32_t Id() const noexcept { return id_; }
  DirectXEvent* Receiver() const noexcept { return receiver_; }
  // The signals counted since the last call; GUI thread.
  int TakeSignals() noexcept { return pending_.exchange(0, std::memory_order_acq_rel); }
  bool HasSignals() const noexcept { return pending_.load(std::memory_order_acquire) != 0; }
  // Set once a performance has used the channel; GUI thread.
  void MarkAttached() noexcept { attached_ = true; }
  bool Attached() const noexcept { return attached_; }

 private:
  const std::int32_t id_;
  DirectXEvent* const receiver_;
  const int wakeFd_;
  std::atomic<int> pending_{0};
  bool attached_ = false;
};

}  // namespace tw
