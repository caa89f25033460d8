// An external port's thread owns its players and writes to the port on its
// own: a port that takes its time holds up no command of the window.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <future>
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

TEST(PortPlayback, AStalledPortHoldsUpNoCommandPostedMeanwhile) {
  constexpr double kRate = 44100.0;
  const auto songOf = [](std::vector<SongEvent> events) {
    Song song;
    song.Events = std::move(events);
    song.Length = 768 * 8;
    return std::make_shared<const SongData>(std::move(song));
  };
  auto player = std::make_unique<Player>(kRate);
  Player* const twin = player.get();
  player->Start(std::make_shared<Instance>(songOf({Msg(0, 0x90, 60, 100), Msg(0, 0x91, 64, 100)}), 0,
                                           std::vector<SongEvent>{}),
                PortPlayback::Now(kRate));
  auto port = std::make_unique<SlowPort>(kRate);
  PlayerCommand attach(PlayerCommand::Kind::Attach);
  attach.owned = std::move(player);
  port->Post(std::move(attach));
  const std::uint8_t volume[8] = {0xF0, 0x7F, 0x7F, 0x04, 0x01, 0x00, 0x40, 0xF7};
  port->Message(volume);
  port->Start();
  ASSERT_TRUE(port->WaitUntilWriting());

  // The window starts another song while the port holds the thread: the
  // command is posted at once, and plays once the port moves again.
  auto posted = std::async(std::launch::async, [&] {
    PlayerCommand start(PlayerCommand::Kind::Start, twin);
    start.instance = std::make_shared<Instance>(songOf({Msg(0, 0x92, 67, 100)}), 0, std::vector<SongEvent>{});
    start.frame = PortPlayback::Now(kRate);
    port->Post(std::move(start));
  });
  const bool free = posted.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
  EXPECT_TRUE(free) << "a command waits for the port's write";

  port->Open();
  posted.wait();
  const std::vector<std::uint8_t> next{0x92, 67, 100};
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  const auto hasNext = [&] {
    const auto w = port->Written();
    return std::find(w.begin(), w.end(), next) != w.end();
  };
  while (!hasNext() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  const auto written = port->Written();
  ASSERT_GE(written.size(), 4U);
  EXPECT_EQ(written[0], std::vector<std::uint8_t>(std::begin(volume), std::end(volume)));
  EXPECT_EQ(written[1], (std::vector<std::uint8_t>{0x90, 60, 100}));
  EXPECT_EQ(written[2], (std::vector<std::uint8_t>{0x91, 64, 100}));
  // The first song's channels fall silent before the second song sounds.
  const auto at = std::find(written.begin(), written.end(), next);
  ASSERT_NE(at, written.end()) << "the song started meanwhile never played";
  const auto silenced = std::find(written.begin(), at, std::vector<std::uint8_t>{0xB1, 0x7B, 0x00});
  EXPECT_NE(silenced, at) << "the replaced song's channel 2 was not silenced first";
}

}  // namespace
}  // namespace tw
