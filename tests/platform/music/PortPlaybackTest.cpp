// An external port's thread writes to the port without the lock that the
// audio callback and the window's position reads share with it.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "SongEvents.h"
#include "platform/music/Player.h"
#include "platform/music/PortPlayback.h"

namespace tw {
namespace {

using test::Msg;

// A port that takes as long as the test wants to accept each message.
class SlowPort final : public PortPlayback {
 public:
  using PortPlayback::PortPlayback;
  ~SlowPort() override {
    Open();
    Finish();
  }

  // Blocks until the thread is inside Write. The limit is only there to end
  // a failing run: a thread slowed by a sanitizer on a loaded machine takes
  // far longer than the moment it takes alone.
  bool WaitUntilWriting() {
    std::unique_lock lock(m_);
    return changed_.wait_for(lock, std::chrono::seconds(30), [this] { return writing_; });
  }
  void Open() {
    {
      std::lock_guard lock(m_);
      open_ = true;
    }
    changed_.notify_all();
  }
  std::vector<std::vector<std::uint8_t>> Written() {
    std::lock_guard lock(m_);
    return written_;
  }

 protected:
  void Write(std::span<const std::uint8_t> message) override {
    std::unique_lock lock(m_);
    writing_ = true;
    changed_.notify_all();
    changed_.wait(lock, [this] { return open_; });
    written_.emplace_back(message.begin(), message.end());
  }

 private:
  std::mutex m_;
  std::condition_variable changed_;
  bool writing_ = false;
  bool open_ = false;
  std::vector<std::vector<std::uint8_t>> written_;
};

TEST(PortPlayback, AStalledPortLeavesThePlayersLockFree) {
  constexpr double kRate = 44100.0;
  std::mutex hostLock;
  Player player(kRate);
  Song song;
  song.Events = {Msg(0, 0x90, 60, 100), Msg(0, 0x91, 64, 100)};
  song.Length = 768 * 8;
  auto data = std::make_shared<const SongData>(std::move(song));
  {
    std::lock_guard lock(hostLock);
    player.Start(std::make_shared<Instance>(data, 0, std::vector<SongEvent>{}), PortPlayback::Now(kRate));
  }
  auto port = std::make_unique<SlowPort>(player, hostLock);
  const std::uint8_t volume[8] = {0xF0, 0x7F, 0x7F, 0x04, 0x01, 0x00, 0x40, 0xF7};
  port->Post(volume);
  port->Start();
  ASSERT_TRUE(port->WaitUntilWriting());

  // The audio callback and the window's position read take this lock.
  const bool free = hostLock.try_lock();
  if (free) {
    hostLock.unlock();
  }
  EXPECT_TRUE(free) << "the port is written under the player's lock";

  port->Open();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (port->Written().size() < 3 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  const auto written = port->Written();
  ASSERT_GE(written.size(), 3U);
  EXPECT_EQ(written[0], std::vector<std::uint8_t>(std::begin(volume), std::end(volume)));
  EXPECT_EQ(written[1], (std::vector<std::uint8_t>{0x90, 60, 100}));
  EXPECT_EQ(written[2], (std::vector<std::uint8_t>{0x91, 64, 100}));
}

}  // namespace
}  // namespace tw
