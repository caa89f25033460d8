/*
 * Drives the players of an external MIDI port on a thread of its own, timed by the steady clock
 * instead of rendered frames. Start claims the deck and launches Run, which drains commands,
 * silences waiting channels, dispatches each player's due events through Send, then flushes them
 * to Write or sleeps until the next event, a wake or quit. Finish stops the thread, releases the
 * deck so late commands apply, and silences every channel that sounded.
 */
#include "platform/music/PortPlayback.h"

#include <algorithm>

#include "common/MidiBytes.h"
#include "platform/music/Player.h"

namespace tw {

namespace {

// The thread looks again at least this often.
constexpr auto kMaxSleep = std::chrono::milliseconds(20);
// Reserved up front so that Send, on the port's thread, seldom needs to grow the buffers.
constexpr std::size_t kReservedBytes = 16384;
constexpr std::size_t kReservedMessages = 1024;

}  // namespace

PortPlayback::PortPlayback(double sampleRate) : sampleRate_(sampleRate) {
  bytes_.reserve(kReservedBytes);
  ends_.reserve(kReservedMessages);
}

PortPlayback::~PortPlayback() { Finish(); }

void PortPlayback::Start() {
  Claim();
  started_ = true;
  thread_ = std::thread([this] { Run(); });
}

void PortPlayback::Finish() {
  // The destructor calls Finish too; this makes a second call do nothing.
  if (finished_) {
    return;
  }
  finished_ = true;
  {
    std::lock_guard lock(sleep_);
    quit_ = true;
  }
  wake_.notify_one();
  if (thread_.joinable()) {
    thread_.join();
  }
  // Release only pairs with the Claim made in Start.
  if (started_) {
    Release();  // what was posted meanwhile is applied here
  }
  // No note may hang on the external device once we leave it.
  std::uint16_t silence = silence_;
  silence_ = 0;
  for (std::size_t i = 0; i < playerCount_; ++i) {
    silence |= players_[i]->TakeSilence();
  }
  Silence(static_cast<std::uint16_t>(sounded_ | silence));
  Flush();
}

std::int64_t PortPlayback::Now(double sampleRate) {
  // One epoch for every instance, fixed at the first call: 0.5 s later at 48000 frames a second
  // gives frame 24000.
  static const auto epoch = std::chrono::steady_clock::now();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - epoch).count();
  return static_cast<std::int64_t>(seconds * sampleRate);
}

void PortPlayback::Message(std::span<const std::uint8_t> message) {
  PlayerCommand c(PlayerCommand::Kind::Message);
  c.bytes.assign(message.begin(), message.end());
  Post(std::move(c));
}

void PortPlayback::Wake() noexcept {
  {
    std::lock_guard lock(sleep_);
    poked_ = true;
  }
  wake_.notify_one();
}

void PortPlayback::ApplyOwn(PlayerCommand& c) noexcept {
  if (c.kind == PlayerCommand::Kind::Message) {
    Send(c.bytes);
  }
}

void PortPlayback::Run() {
  for (;;) {
    Drain();
    if (silence_ != 0) {
      Silence(silence_);
      silence_ = 0;
    }
    const std::int64_t now = Now(sampleRate_);
    double next = 1e300;
    for (std::size_t i = 0; i < playerCount_; ++i) {
      players_[i]->AnchorAt(now);
      // A limit of now + 1 sends every event due at or before the current frame.
      players_[i]->Dispatch(static_cast<double>(now) + 1.0, *this);
      next = std::min(next, players_[i]->NextFrame());
    }
    if (!ends_.empty()) {
      // Out to the port; then look again, since commands may have come meanwhile.
      Flush();
      continue;
    }
    auto deadline = std::chrono::steady_clock::now() + kMaxSleep;
    // An event due within 20 ms (960 frames at 48000) shortens the sleep to its time; with no
    // players next stays 1e300 and the 20 ms holds.
    if (next < static_cast<double>(now) + kMaxSleep.count() * sampleRate_ / 1000.0) {
      deadline =
          std::chrono::steady_clock::now() +
          std::chrono::duration_cast<std::chrono::steady_clock::duration>(
              std::chrono::duration<double>(std::max(0.0, next - static_cast<double>(now)) / sampleRate_));
    }
    std::unique_lock lock(sleep_);
    wake_.wait_until(lock, deadline, [this] { return poked_ || quit_; });
    poked_ = false;
    if (quit_) {
      return;
    }
  }
}

void PortPlayback::Send(std::span<const std::uint8_t> message) {
  if (message.empty()) {
    return;
  }
  if (IsChannelStatus(message[0])) {
    // Remembered so that Finish silences every channel ever used.
    sounded_ = static_cast<std::uint16_t>(sounded_ | (1u << ChannelOf(message[0])));
  }
  bytes_.insert(bytes_.end(), message.begin(), message.end());
  // Each entry is the end offset of one message in bytes_, so Flush writes them separately.
  ends_.push_back(bytes_.size());
}

void PortPlayback::Flush() {
  std::size_t begin = 0;
  for (const std::size_t end : ends_) {
    Write(std::span<const std::uint8_t>(bytes_.data() + begin, end - begin));
    begin = end;
  }
  bytes_.clear();
  ends_.clear();
}

}  // namespace tw
