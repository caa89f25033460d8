// The audio thread allocates nothing, also while it takes in commands: a
// song started, stopped and replaced, its notes played on the synthesizer.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "AllocationCount.h"
#include "MusicTestSupport.h"
#include "SongEvents.h"
#include "platform/music/Chase.h"
#include "platform/music/PlayerBoard.h"
#include "platform/music/Synthesizer.h"

namespace tw {
namespace {

using test::allocations;
using test::counting;
using test::kTestSoundFont;
using test::Msg;

TEST(RenderAllocation, CommandsTakeEffectOnTheAudioThreadWithoutAnAllocation) {
  constexpr double kRate = 44100.0;
  PlayerBoard board;
  board.Install(Synthesizer::Load({kTestSoundFont}, kRate));
  auto own = std::make_unique<Player>(kRate);
  Player* const player = own.get();
  PlayerCommand attach(PlayerCommand::Kind::Attach);
  attach.owned = std::move(own);
  board.Post(std::move(attach));
  board.Post(PlayerCommand(PlayerCommand::Kind::Notify, player));

  Song song;
  song.Events = {Msg(0, 0xC0, 19),      Msg(0, 0xB0, 7, 90), Msg(0, 0x90, 60, 100),
                 Msg(0, 0x90, 64, 100), Msg(384, 0x80, 60),  Msg(384, 0x80, 64)};
  song.Length = 768;
  const auto data = std::make_shared<const SongData>(std::move(song));
  const auto start = [&](std::int64_t frame) {
    PlayerCommand c(PlayerCommand::Kind::Start, player);
    c.instance = std::make_shared<Instance>(data, 0, BuildChase(data->song, 0));
    c.frame = frame;
    c.anchor = Player::Anchor::FirstBlock;
    return c;
  };

  std::vector<float> left(1024), right(1024);
  board.Claim();
  board.Render(left.data(), right.data(), 1024);  // the synthesizer's own first block
  // Each round posts while nothing renders on this thread, then renders
  // with the commands waiting: a start, then a stop and a new start.
  struct Round {
    const char* name;
    bool stopFirst;
  };
  const Round rounds[] = {{"a song starts", false}, {"stopped and started again", true}};
  std::shared_ptr<const Instance> playing;
  for (const Round& r : rounds) {
    if (r.stopFirst) {
      PlayerCommand stop(PlayerCommand::Kind::Stop, player);
      stop.target = playing;
      stop.frame = board.Frame();
      board.Post(std::move(stop));
    }
    PlayerCommand c = start(board.Frame());
    playing = c.instance;
    board.Post(std::move(c));
    counting = true;
    allocations = 0;
    for (int i = 0; i < 8; ++i) {
      board.Render(left.data(), right.data(), 1024);
    }
    counting = false;
    EXPECT_EQ(allocations, 0) << r.name;
    float peak = 0.0f;
    for (const float s : left) {
      peak = std::max(peak, std::fabs(s));
    }
    EXPECT_GT(peak, 1e-3f) << r.name << ": the song did not sound";
    board.Collect();
  }
  board.Release();
}

}  // namespace
}  // namespace tw
