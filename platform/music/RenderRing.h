#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <utility>

namespace tw {

// A bounded queue between one writer thread and one reader thread, without a
// lock: the writer moves an item into a free slot and publishes it, the
// reader moves it out and frees the slot. Slots are made once, with the
// ring; moving an item in or out allocates nothing, so the audio thread may
// be either end. Several writers (or readers) take turns under a lock of
// their own, which the other end never sees.
template <typename T, std::size_t N>
class RenderRing {
  static_assert(N > 0 && (N & (N - 1)) == 0, "the size is a power of two");

 public:
  // Writer: moves item in; false (item untouched) when the ring is full.
  bool Push(T& item) {
    const std::size_t tail = tail_.load(std::memory_order_relaxed);
    if (tail - head_.load(std::memory_order_acquire) == N) {
      return false;
    }
    slots_[tail % N] = std::move(item);
    tail_.store(tail + 1, std::memory_order_release);
    return true;
  }
  // Reader: moves the oldest item out into item; false when empty.
  bool Pop(T& item) {
    const std::size_t head = head_.load(std::memory_order_relaxed);
    if (tail_.load(std::memory_order_acquire) == head) {
      return false;
    }
    item = std::move(slots_[head % N]);
    head_.store(head + 1, std::memory_order_release);
    return true;
  }
  // Either end: nothing waits (a moment's view).
  bool Empty() const noexcept {
    return tail_.load(std::memory_order_acquire) == head_.load(std::memory_order_acquire);
  }
  // Writer: a Push would succeed.
  bool HasRoom() const noexcept {
    return tail_.load(std::memory_order_relaxed) - head_.load(std::memory_order_acquire) < N;
  }

 private:
  std::array<T, N> slots_{};
  std::atomic<std::size_t> head_{0};
  std::atomic<std::size_t> tail_{0};
};

}  // namespace tw
