// The sequencer's messages, recorded: what a stop, a replacement and the end
// of a song send, and when events leave.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "SongEvents.h"
#include "platform/music/Chase.h"
#include "platform/music/MidiOut.h"
#include "platform/music/Player.h"

namespace tw {
namespace {

constexpr double kRate = 44100.0;

class RecordingOut : public MidiOut {
 public:
  void Send(std::span<const std::uint8_t> message) override {
    std::string text;
    char buf[4];
    for (const std::uint8_t b : message) {
      std::snprintf(buf, sizeof buf, text.empty() ? "%02X" : " %02X", b);
      text += buf;
    }
    sent.push_back(text);
  }
  std::vector<std::string> sent;
};

using test::Msg;

std::shared_ptr<const SongData> MakeData(std::vector<SongEvent> events, std::int32_t length) {
  Song song;
  song.Events = std::move(events);
  song.Length = length;
  return std::make_shared<const SongData>(std::move(song));
}

std::shared_ptr<Instance> MakeInstance(const std::shared_ptr<const SongData>& data, std::int32_t start = 0) {
  return std::make_shared<Instance>(data, start, std::vector<SongEvent>{});
}

std::vector<std::string> SilenceOf(int channel) {
  char status[3];
  std::snprintf(status, sizeof status, "%02X", 0xB0 | channel);
  return {std::string(status) + " 40 00", std::string(status) + " 42 00", std::string(status) + " 7B 00"};
}

TEST(Player, EventsLeaveWhenTheirFrameIsBeforeTheLimit) {
  Player player(kRate);
  RecordingOut out;
  // Tick 768 at 120 bpm is frame 22050 after the start.
  player.Start(MakeInstance(MakeData({Msg(0, 0x90, 60, 100), Msg(768, 0x80, 60)}, 1536)), 1000);
  player.Dispatch(1000.5, out);
  EXPECT_EQ(out.sent, std::vector<std::string>{"90 3C 64"});
  player.Dispatch(23050.0, out);
  EXPECT_EQ(out.sent.size(), 1u);
  EXPECT_DOUBLE_EQ(player.NextFrame(), 23050.0);
  player.Dispatch(23050.5, out);
  EXPECT_EQ(out.sent.back(), "80 3C 00");
}

TEST(Player, StopSilencesEveryChannelTheSongUsesOnce) {
  Player player(kRate);
  RecordingOut out;
  auto instance =
      MakeInstance(MakeData({Msg(0, 0x92, 60, 100), Msg(0, 0x99, 36, 100), Msg(7680, 0x82, 60)}, 7680));
  player.Start(instance, 0);
  player.Dispatch(1.0, out);
  out.sent.clear();
  player.Stop(instance.get(), 100);
  player.Stop(instance.get(), 200);
  player.Dispatch(300.0, out);
  player.Dispatch(1e9, out);
  std::vector<std::string> expected = SilenceOf(2);
  for (const std::string& m : SilenceOf(9)) {
    expected.push_back(m);
  }
  EXPECT_EQ(out.sent, expected) << "nothing after the stop but the silencing, once";
}

TEST(Player, ReplacementSilencesTheOldSongBeforeTheNewOneStarts) {
  Player player(kRate);
  RecordingOut out;
  player.Start(MakeInstance(MakeData({Msg(0, 0x90, 60, 100)}, 7680)), 0);
  player.Dispatch(1.0, out);
  out.sent.clear();
  const auto second = MakeData({Msg(0, 0x91, 64, 100)}, 768);
  std::shared_ptr<Instance> old =
      player.Start(std::make_shared<Instance>(second, 0, BuildChase(second->song, 0)), 500);
  ASSERT_TRUE(old);
  EXPECT_EQ(old->state, InstanceState::Stopped);
  player.Dispatch(501.0, out);
  ASSERT_GE(out.sent.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(out.sent.begin(), out.sent.begin() + 3), SilenceOf(0));
  EXPECT_EQ(out.sent[3], "B1 79 00") << "the new song's channel is reset first";
  EXPECT_EQ(out.sent.back(), "91 40 64");
}

TEST(Player, EndOfSongReleasesHeldNotesAndQueuesTheEnd) {
  Player player(kRate);
  player.EnableNotifications();
  RecordingOut out;
  // A note never released, under the sustain pedal.
  player.Start(MakeInstance(MakeData({Msg(0, 0xB3, 64, 127), Msg(0, 0x93, 60, 100)}, 768)), 0);
  player.Dispatch(22049.0, out);
  EXPECT_EQ(out.sent.size(), 2u);
  player.Dispatch(22051.0, out);
  EXPECT_EQ(std::vector<std::string>(out.sent.begin() + 2, out.sent.end()), SilenceOf(3));
  std::vector<std::int32_t> options;
  DMUS_NOTIFICATION_PMSG record;
  while (player.TakeNotification(record)) {
    options.push_back(record.NotificationOption);
  }
  EXPECT_EQ(options, (std::vector<std::int32_t>{kSegmentStarted, kSegmentAlmostEnded, kSegmentEnded}));
  EXPECT_EQ(player.Current()->state, InstanceState::Ended);
}

std::vector<std::int32_t> TakeAll(Player& player) {
  std::vector<std::int32_t> options;
  DMUS_NOTIFICATION_PMSG record;
  while (player.TakeNotification(record)) {
    options.push_back(record.NotificationOption);
  }
  return options;
}

// A song's end that nobody has read yet belongs to that song only: once
// another song starts, or the ended one is stopped, the end is taken back, so
// that a reader coming late cannot act on the song that plays now.
TEST(Player, AnUnreadEndGoesWithItsSong) {
  struct Case {
    const char* name;
    bool startAnother;
    std::vector<std::int32_t> expected;
  };
  const Case cases[] = {
      {"another song starts", true, {kSegmentStarted, kSegmentAlmostEnded, kSegmentStarted}},
      {"the ended song is stopped", false, {kSegmentStarted, kSegmentAlmostEnded}},
  };
  for (const Case& c : cases) {
    Player player(kRate);
    player.EnableNotifications();
    RecordingOut out;
    auto first = MakeInstance(MakeData({Msg(0, 0x90, 60, 100)}, 768));
    player.Start(first, 0);
    player.Dispatch(30000.0, out);
    ASSERT_EQ(first->state, InstanceState::Ended) << c.name;
    if (c.startAnother) {
      player.Start(MakeInstance(MakeData({Msg(0, 0x90, 62, 100)}, 7680)), 40000);
    } else {
      player.Stop(first.get(), 40000);
    }
    EXPECT_EQ(TakeAll(player), c.expected) << c.name;
  }
}

// The end of the song that plays is never pushed out of the queue, however
// many notifications wait unread before it; those give way, oldest first.
TEST(Player, TheEndOfTheSongThatPlaysIsNeverDropped) {
  Player player(kRate);
  player.EnableNotifications();
  RecordingOut out;
  // A reader away for a long time: a hundred restarts, unread.
  std::int64_t now = 0;
  for (int i = 0; i < 100; ++i) {
    player.Start(MakeInstance(MakeData({Msg(0, 0x90, 60, 100)}, 7680)), now);
    now += 100;
  }
  player.Dispatch(static_cast<double>(now) + 300000.0, out);
  const std::vector<std::int32_t> options = TakeAll(player);
  ASSERT_FALSE(options.empty());
  EXPECT_EQ(options.back(), kSegmentEnded);
  EXPECT_EQ(std::count(options.begin(), options.end(), kSegmentEnded), 1);
}

}  // namespace
}  // namespace tw
