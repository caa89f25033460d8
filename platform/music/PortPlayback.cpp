#include "platform/music/PortPlayback.h"

#include <algorithm>

#include "common/MidiBytes.h"

#include "platform/music/Player.h"

namespace tw {

namespace {

// The thread looks again at least this often.
constexpr auto kMaxSleep = std::chrono::milliseconds(20);
constexpr std::size_t kReservedBytes = 16384;
constexpr std::size_t kReservedMessages = 1024;

}  // namespace

PortPlayback::PortPlayback(Player& player, std::mutex& mutex) : player_(player), mutex_(mutex) {
  bytes_.reserve(kReservedBytes);
  ends_.reserve(kReservedMessages);
}

PortPlayback::~PortPlayback() { Finish(); }

void PortPlayback::Start() {
  thread_ = std::thread([this] { Run(); });
}

void PortPlayback::Finish() {
  if (finished_) {
    return;
  }
  finished_ = true;
  {
    std::lock_guard lock(mutex_);
    quit_ = true;
  }
  wake_.notify_one();
  if (thread_.joinable()) {
    thread_.join();
  }
  // No note may hang on the external device once we leave it.
  std::uint16_t silence = 0;
  {
    std::lock_guard lock(mutex_);
    silence = player_.TakeSilence();
  }
  Silence(static_cast<std::uint16_t>(sounded_ | silence));
  Flush();
}

std::int64_t PortPlayback::Now(double sampleRate) {
  static const auto epoch = std::chrono::steady_clock::now();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - epoch).count();
  return static_cast<std::int64_t>(seconds * sampleRate);
}

void PortPlayback::Post(std::span<const std::uint8_t> message) {
  {
    std::lock_guard lock(mutex_);
    posted_.assign(message.begin(), message.end());
  }
  Wake();
}

void PortPlayback::Run() {
  std::unique_lock lock(mutex_);
  while (!quit_) {
    if (!posted_.empty()) {
      Send(posted_);
      posted_.clear();
    }
    const double rate = player_.SampleRate();
    const std::int64_t now = Now(rate);
    player_.Dispatch(static_cast<double>(now) + 1.0, *this);
    if (!ends_.empty()) {
      // Out to the port with the lock let go; then look again, since the
      // player may have changed meanwhile.
      lock.unlock();
      Flush();
      lock.lock();
      continue;
    }
    const double next = player_.NextFrame();
    auto deadline = std::chrono::steady_clock::now() + kMaxSleep;
    if (next < static_cast<double>(now) + kMaxSleep.count() * rate / 1000.0) {
      deadline = std::chrono::steady_clock::now() +
                 std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                     std::chrono::duration<double>(std::max(0.0, next - static_cast<double>(now)) / rate));
    }
    wake_.wait_until(lock, deadline);
  }
}

void PortPlayback::Send(std::span<const std::uint8_t> message) {
  if (message.empty()) {
    return;
  }
  if (IsChannelStatus(message[0])) {
    sounded_ = static_cast<std::uint16_t>(sounded_ | (1u << ChannelOf(message[0])));
  }
  bytes_.insert(bytes_.end(), message.begin(), message.end());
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
