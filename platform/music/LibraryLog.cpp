#include "platform/music/LibraryLog.h"

#include <alsa/asoundlib.h>
#include <fluidsynth.h>

#include <array>
#include <atomic>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

namespace tw {

namespace {

// FluidSynth may log from its audio thread (a voice it cannot start, a
// SoundFont sample it cannot read), where taking a lock the GUI holds or
// allocating could make the sound drop out. So a message is kept in a fixed
// slot of a small ring, written without a lock and without allocating; the
// reader (a thread that reports a failure) picks the newest complete one.
constexpr std::size_t kSlots = 8;
constexpr std::size_t kSlotBytes = 512;  // longer messages are cut

struct Slot {
  // Held while the slot is written or read. A writer that finds it held drops
  // its message rather than wait; the reader waits, briefly.
  std::atomic<bool> busy{false};
  // 1 + the number of the message the slot holds; 0: none yet.
  std::uint64_t number = 0;
  std::array<char, kSlotBytes> text{};
};

struct Ring {
  std::array<Slot, kSlots> slots;
  std::atomic<std::uint64_t> claimed{0};  // messages given a slot so far
  std::atomic<std::uint64_t> taken{0};    // 1 + the number of the message last taken
};

Ring& Messages() {
  static Ring ring;
  return ring;
}

std::atomic<bool> verbose{false};

void Keep(const char* text) noexcept {
  Ring& ring = Messages();
  const std::uint64_t number = ring.claimed.fetch_add(1, std::memory_order_relaxed);
  Slot& slot = ring.slots[number % kSlots];
  if (slot.busy.exchange(true, std::memory_order_acquire)) {
    return;
  }
  // A slower writer of an older message must not replace a newer one.
  if (number + 1 > slot.number) {
    const std::size_t length = ::strnlen(text, kSlotBytes - 1);
    std::memcpy(slot.text.data(), text, length);
    slot.text[length] = '\0';
    slot.number = number + 1;
  }
  slot.busy.store(false, std::memory_order_release);
}

void Report(const char* source, bool isError, const char* text) noexcept {
  if (isError) {
    Keep(text);
  }
  // Debugging only: printing may take the stream's lock.
  if (verbose.load(std::memory_order_relaxed)) {
    std::fprintf(stderr, "tunewheel: %s: %s\n", source, text);
  }
}

void FluidLog(int level, const char* message, void*) {
  Report("fluidsynth", level <= FLUID_ERR, message != nullptr ? message : "");
}

void AlsaLog(const char* file, int line, const char* function, int err, const char* fmt, ...) {
  char text[kSlotBytes];
  va_list args;
  va_start(args, fmt);
  std::vsnprintf(text, sizeof text, fmt, args);
  va_end(args);
  (void)file;
  (void)line;
  (void)function;
  (void)err;
  Report("alsa", true, text);
}

}  // namespace

void InstallLibraryLogs() {
  static std::once_flag once;
  std::call_once(once, [] {
    verbose = std::getenv("TUNEWHEEL_DEBUG") != nullptr;
    for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG}) {
      fluid_set_log_function(level, FluidLog, nullptr);
    }
    snd_lib_error_set_handler(AlsaLog);
  });
}

std::string TakeLibraryError() {
  Ring& ring = Messages();
  const std::uint64_t taken = ring.taken.load(std::memory_order_acquire);
  std::uint64_t newest = taken;
  std::array<char, kSlotBytes> text{};
  for (Slot& slot : ring.slots) {
    while (slot.busy.exchange(true, std::memory_order_acquire)) {
      std::this_thread::yield();
    }
    if (slot.number > newest) {
      newest = slot.number;
      text = slot.text;
    }
    slot.busy.store(false, std::memory_order_release);
  }
  if (newest == taken) {
    return {};
  }
  // Two readers at once: each message is taken once at most.
  std::uint64_t expected = taken;
  if (!ring.taken.compare_exchange_strong(expected, newest, std::memory_order_acq_rel)) {
    return {};
  }
  return std::string(text.data());
}

}  // namespace tw
