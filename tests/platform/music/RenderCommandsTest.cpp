// Commands into the rendering thread: posted from several threads while it
// renders (or while it is held up), each takes effect, in the order posted.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "SongEvents.h"
#include "platform/music/PlayerBoard.h"

namespace tw {
namespace {

using test::Msg;

constexpr double kRate = 44100.0;
constexpr int kPosters = 3;
constexpr int kSongsEach = 300;

std::shared_ptr<const SongData> LongSong() {
  Song song;
  song.Events = {Msg(0, 0x90, 60, 100), Msg(768 * 1000, 0x80, 60)};
  song.Length = 768 * 1000;
  return std::make_shared<const SongData>(std::move(song));
}

struct Heard {
  std::int32_t option;
  std::int32_t time;
  bool operator==(const Heard&) const = default;
};

// What one thread asks of its player: start a song at each step, and stop
// it at every third. The same commands, applied at once on one thread, give
// the notifications that the rendering thread must give as well.
struct Script {
  struct Step {
    bool stop;
    std::int64_t frame;
  };
  std::vector<Step> steps;
  explicit Script(int poster) {
    std::int64_t frame = 1000 * poster;
    for (int i = 0; i < kSongsEach; ++i) {
      frame += 997 + 13 * poster;
      steps.push_back({false, frame});
      if (i % 3 == 2) {
        frame += 101;
        steps.push_back({true, frame});
      }
    }
  }
};

// The notifications, and how many there are after each step.
std::vector<Heard> Expected(const Script& script, const std::shared_ptr<const SongData>& song,
                            std::vector<std::size_t>* after = nullptr) {
  Player player(kRate);
  player.EnableNotifications();
  std::shared_ptr<Instance> current;
  std::vector<Heard> heard;
  for (const Script::Step& step : script.steps) {
    if (step.stop) {
      player.Stop(current.get(), step.frame);
    } else {
      current = std::make_shared<Instance>(song, 0, std::vector<SongEvent>{});
      player.Start(current, step.frame);
    }
    DMUS_NOTIFICATION_PMSG record;
    while (player.TakeNotification(record)) {
      heard.push_back({record.NotificationOption, record.MusicTime});
    }
    if (after != nullptr) {
      after->push_back(heard.size());
    }
  }
  return heard;
}

TEST(PlayerBoard, CommandsFromThreeThreadsTakeEffectInOrderWhileItRenders) {
  struct Case {
    const char* name;
    bool heldUp;  // the rendering thread waits at first: the ring fills
  };
  const Case cases[] = {{"rendering throughout", false}, {"held up at first", true}};
  const auto song = LongSong();
  for (const Case& c : cases) {
    PlayerBoard board;
    std::atomic<bool> go{!c.heldUp};
    std::atomic<bool> quit{false};
    board.Claim();
    std::thread renderer([&] {
      constexpr int kLongest = 536;
      std::vector<float> left(kLongest), right(kLongest);
      int frames = 64;
      while (!quit.load()) {
        if (go.load()) {
          // Buffers of changing length: commands take effect at block edges.
          board.Render(left.data(), right.data(), frames);
          frames = frames % (kLongest - 36) + 37;
        } else {
          std::this_thread::yield();
        }
      }
    });
    std::vector<std::vector<Heard>> heard(kPosters);
    std::vector<std::thread> posters;
    std::atomic<int> posted{0};
    for (int p = 0; p < kPosters; ++p) {
      posters.emplace_back([&, p] {
        auto own = std::make_unique<Player>(kRate);
        Player* const player = own.get();
        PlayerCommand attach(PlayerCommand::Kind::Attach);
        attach.owned = std::move(own);
        board.Post(std::move(attach));
        board.Post(PlayerCommand(PlayerCommand::Kind::Notify, player));
        if (c.heldUp) {
          // More than the ring holds, before the first block.
          for (int i = 0; i < 100; ++i) {
            PlayerCommand filler(PlayerCommand::Kind::EndNotice, player);
            filler.value = 0.0;
            board.Post(std::move(filler));
            ++posted;
          }
          while (!go.load()) {
            std::this_thread::yield();
          }
        }
        const Script script(p);
        std::vector<std::size_t> after;
        const std::vector<Heard> expected = Expected(script, song, &after);
        std::shared_ptr<const Instance> current;
        const auto read = [&] {
          // As the window does between its commands: what came back is
          // released, and what waits on this side moves into the ring.
          board.Collect();
          DMUS_NOTIFICATION_PMSG record;
          while (player->TakeNotification(record)) {
            heard[static_cast<std::size_t>(p)].push_back({record.NotificationOption, record.MusicTime});
          }
        };
        // Only there to end a failing run: a lost notification would be waited for for ever.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        const auto late = [&] { return std::chrono::steady_clock::now() > deadline; };
        std::size_t sent = 0;
        for (const Script::Step& step : script.steps) {
          PlayerCommand command(step.stop ? PlayerCommand::Kind::Stop : PlayerCommand::Kind::Start, player);
          command.frame = step.frame;
          if (step.stop) {
            command.target = current;
          } else {
            auto instance = std::make_shared<Instance>(song, 0, std::vector<SongEvent>{});
            current = instance;
            command.instance = std::move(instance);
          }
          board.Post(std::move(command));
          ++sent;
          // Read along, so that the player's queue of 64 never gives way.
          while (after[sent - 1] > heard[static_cast<std::size_t>(p)].size() + 48 && !late()) {
            read();
            std::this_thread::yield();
          }
        }
        while (heard[static_cast<std::size_t>(p)].size() < expected.size() && !late()) {
          read();
          std::this_thread::yield();
        }
        PlayerCommand leave(PlayerCommand::Kind::Leave, player);
        board.Post(std::move(leave));
      });
    }
    if (c.heldUp) {
      // Far more than the ring holds waits before the first block.
      while (posted.load() < kPosters * 100) {
        std::this_thread::yield();
      }
      go = true;
    }
    for (std::thread& t : posters) {
      t.join();
    }
    quit = true;
    renderer.join();
    board.Release();
    for (int p = 0; p < kPosters; ++p) {
      EXPECT_EQ(heard[static_cast<std::size_t>(p)], Expected(Script(p), song)) << c.name << ", thread " << p;
    }
    int voices = -1;
    EXPECT_TRUE(board.Idle(voices)) << c.name << ": every player left";
  }
}

}  // namespace
}  // namespace tw
