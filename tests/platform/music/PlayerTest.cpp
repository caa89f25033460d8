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

// A song as the reader gives it for a file of that division (ticks a quarter
// note, or the SMPTE form as the header holds it), format 1.
std::shared_ptr<const SongData> MakeFileData(std::int32_t division, std::vector<SongEvent> events,
                                             std::int32_t length,
                                             std::vector<TempoPoint> tempo = {{0, 120.0}}) {
  Song song;
  song.Format = 1;
  song.Division = division;
  song.Events = std::move(events);
  song.Length = length;
  song.TempoPoints = std::move(tempo);
  return std::make_shared<const SongData>(std::move(song));
}

// An event sounds at the frame of the file's own tick, not at that of the
// music tick it was rounded to: the next frame to act on is the exact one.
TEST(Player, AnEventLeavesAtTheExactFrameOfItsFileTick) {
  struct Case {
    const char* name;
    std::int32_t division;
    std::int32_t musicTime;  // as the reader rounds the file's tick
    std::vector<TempoPoint> tempo;
    double frame;  // after the start, at 44.1 kHz
  };
  const Case cases[] = {
      // 480 a quarter: tick 1 is music time 1.6, rounded to 2 (57.42 frames).
      {"tick 1 of 480", 480, 2, {{0, 120.0}}, 45.9375},
      // tick 3 is 4.8, rounded to 5 (143.55 frames).
      {"tick 3 of 480", 480, 5, {{0, 120.0}}, 137.8125},
      // A tempo change at tick 1 (music time 2): 60 bpm from there on.
      {"tick 3 of 480 after a change at tick 1", 480, 5, {{0, 120.0}, {2, 60.0}}, 229.6875},
      // SMPTE 25 frames of 40 ticks: 1000 ticks a second; tick 1 is music time 1.536, rounded to 2.
      {"tick 1 of SMPTE 25 x 40", static_cast<std::int16_t>(0xE728), 2, {{0, 120.0}}, 44.1},
      // 96 a quarter: every file tick is a whole music tick (8): exact before as now.
      {"tick 1 of 96", 96, 8, {{0, 120.0}}, 229.6875},
  };
  for (const Case& c : cases) {
    Player player(kRate);
    RecordingOut out;
    player.Start(MakeInstance(MakeFileData(c.division, {Msg(c.musicTime, 0x90, 60, 100)}, 7680, c.tempo)),
                 1000);
    player.Dispatch(1000.5, out);  // the chase goes
    EXPECT_NEAR(player.NextFrame(), 1000.0 + c.frame, 1e-6) << c.name;
    player.Dispatch(1000.0 + c.frame, out);
    EXPECT_TRUE(out.sent.empty()) << c.name;
    player.Dispatch(1000.0 + c.frame + 0.01, out);
    EXPECT_EQ(out.sent, std::vector<std::string>{"90 3C 64"}) << c.name;
  }
}

// The window starts a song at point 1, the export at point 0: both play tick
// 0 as the song starts and every later event at its own time after tick 0.
TEST(Player, ASongFromPointOneKeepsTheTimeOfItsTicks) {
  for (const std::int32_t start : {0, 1}) {
    Player player(kRate);
    RecordingOut out;
    player.Start(
        MakeInstance(MakeFileData(384, {Msg(0, 0x90, 60, 100), Msg(768, 0x90, 62, 100)}, 7680), start), 500);
    player.Dispatch(500.5, out);
    EXPECT_EQ(out.sent, std::vector<std::string>{"90 3C 64"}) << start;
    EXPECT_DOUBLE_EQ(player.NextFrame(), 22550.0) << start;
  }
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

// A player that tells ends ahead of their frame lets the window start the
// next song in time: it begins at the frame where the song before it ends,
// whether the same player starts it or a song moves to another player (the
// window's next performance) in between. The song told as ended is not cut
// by the window's stop, nor silenced by a start that is stopped at once.
TEST(Player, ASongStartedWhileTheLastOneFinishesBeginsAtItsLastFrame) {
  for (const bool moves : {false, true}) {
    const char* name = moves ? "through another player" : "in one player";
    Player first(kRate);
    first.EnableNotifications();
    first.SetEndNotice(4410.0);  // 0.1 s
    RecordingOut out;
    // A held note to the end (frame 22050 after the start at 1000).
    auto song = MakeInstance(MakeData({Msg(0, 0x90, 60, 100), Msg(768, 0x80, 60)}, 768));
    first.Start(song, 1000);
    first.Dispatch(1000.5, out);
    first.Dispatch(18500.0, out);
    EXPECT_EQ(TakeAll(first), (std::vector<std::int32_t>{kSegmentStarted, kSegmentAlmostEnded})) << name;
    first.Dispatch(18700.0, out);  // 23050 - 4410 = 18640
    EXPECT_EQ(TakeAll(first), std::vector<std::int32_t>{kSegmentEnded}) << name;
    first.Stop(song.get(), 18800);  // the window's stop at the end
    EXPECT_EQ(out.sent, std::vector<std::string>{"90 3C 64"}) << name;

    Player second(kRate);
    Player& next = moves ? second : first;
    if (moves) {
      EXPECT_FALSE(next.Adopt(first.TakeFinishing())) << name;
      EXPECT_FALSE(first.Busy()) << name;
    }
    const auto data = MakeData({Msg(0, 0x91, 64, 100)}, 7680);
    // The tempo measuring start of a load, stopped at once: nothing of it
    // may touch the finishing song.
    auto probe = MakeInstance(data);
    next.Start(probe, 18900, Player::Anchor::FirstBlock);
    next.Stop(probe.get(), 18900);
    auto following = std::make_shared<Instance>(data, 1, BuildChase(data->song, 0));
    next.Start(following, 19000, Player::Anchor::FirstBlock);
    EXPECT_EQ(following->startFrame, 23050) << name;
    EXPECT_FALSE(following->waiting) << name;
    next.AnchorAt(19008);  // the host's next block: nothing to anchor
    next.Dispatch(23000.0, out);
    EXPECT_EQ(out.sent, std::vector<std::string>{"90 3C 64"}) << name;
    next.Dispatch(23050.5, out);
    std::vector<std::string> expected{"90 3C 64", "80 3C 00"};
    for (const std::string& m : SilenceOf(0)) {
      expected.push_back(m);
    }
    ASSERT_GE(out.sent.size(), expected.size() + 2) << name;
    EXPECT_EQ(std::vector<std::string>(out.sent.begin(), out.sent.begin() + 5), expected) << name;
    EXPECT_EQ(out.sent[5], "B1 79 00") << name << ": the chase follows the end's silencing";
    EXPECT_EQ(out.sent.back(), "91 40 64") << name;
    EXPECT_EQ(song->state, InstanceState::Ended) << name;
  }
}

// Told at its frame (no notice, as offline), a song ends as it always did,
// and a start after it waits for the output's first block.
TEST(Player, WithoutNoticeASongEndsAtItsFrame) {
  Player player(kRate);
  player.EnableNotifications();
  RecordingOut out;
  auto song = MakeInstance(MakeData({Msg(0, 0x90, 60, 100)}, 768));
  player.Start(song, 0);
  player.Dispatch(22049.0, out);
  EXPECT_EQ(TakeAll(player), (std::vector<std::int32_t>{kSegmentStarted, kSegmentAlmostEnded}));
  player.Dispatch(22051.0, out);
  EXPECT_EQ(TakeAll(player), std::vector<std::int32_t>{kSegmentEnded});
  auto next = MakeInstance(MakeData({Msg(0, 0x90, 62, 100)}, 768));
  player.Start(next, 22100, Player::Anchor::FirstBlock);
  EXPECT_TRUE(next->waiting);
  EXPECT_EQ(next->startFrame, 22100);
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

namespace tw {
namespace {

// A performance that moves to another output hands it a twin of its player
// that goes on from the song's place: the channels set as they are there,
// then the events from that tick on. A song not yet past its start point
// sends what its start sends, the events of tick 0 of a start at point 1
// among them.
TEST(Player, ATwinOnAnotherOutputGoesOnFromTheSongsPlace) {
  struct Case {
    const char* name;
    double tick;
    bool firstNote;   // tick 0's note sounds
    bool secondNote;  // tick 768's
  };
  const Case cases[] = {
      {"at its start point", 1.0, true, true},
      {"no place told (a song still waiting)", -1.0, true, true},
      {"past its second note", 1000.0, false, false},
  };
  const auto data = MakeData({Msg(0, 0xC0, 5), Msg(0, 0x90, 60, 100), Msg(768, 0xC0, 7),
                              Msg(768, 0x90, 62, 100), Msg(1536, 0x90, 64, 100)},
                             2304);
  for (const Case& c : cases) {
    Player own(kRate);
    auto song = MakeInstance(data, 1);
    own.Start(song, 0);
    std::unique_ptr<Player> twin = own.MakeTwin(c.tick, 0);
    ASSERT_NE(song->twin, nullptr) << c.name;
    RecordingOut out;
    twin->Dispatch(1e12, out);
    const auto has = [&](const std::string& m) { return std::find(out.sent.begin(), out.sent.end(), m); };
    EXPECT_EQ(has("90 3C 64") != out.sent.end(), c.firstNote) << c.name;
    EXPECT_EQ(has("90 3E 64") != out.sent.end(), c.secondNote) << c.name;
    const auto third = has("90 40 64");
    ASSERT_NE(third, out.sent.end()) << c.name << ": the song did not go on";
    // The program of tick 768 reaches the new output before the notes after it.
    EXPECT_NE(std::find(out.sent.begin(), third, "C0 07"), third) << c.name;
  }
}

}  // namespace
}  // namespace tw

namespace tw {
namespace {

// The performance's player decides; the twin that renders obeys, whatever it
// has found meanwhile. A start made before the performance took in the end
// told by the twin cuts that song on both sides; one made after lets it play
// its last frames on both, and the next song begins at its last frame.
TEST(Player, TheTwinStartsAsThePerformancesPlayerDecided) {
  struct Case {
    const char* name;
    bool followed;  // the performance took in the twin's news before the start
  };
  const Case cases[] = {{"the end told not yet taken in", false}, {"the end told taken in", true}};
  const auto data = MakeData({Msg(0, 0x90, 60, 100), Msg(768, 0x80, 60)}, 768);
  for (const Case& c : cases) {
    Player own(kRate);
    Player twin(kRate);
    twin.SetEndNotice(4410.0);
    auto song = MakeInstance(data);
    auto songTwin = MakeInstance(data);
    song->twin = songTwin;
    own.Start(song, 1000);
    twin.StartAs(songTwin, 1000, Player::Anchor::Now, {});
    RecordingOut out;
    twin.Dispatch(18700.0, out);  // its end (frame 23050) told 0.1 s ahead
    ASSERT_TRUE(songTwin->endTold.load()) << c.name;
    if (c.followed) {
      own.Follow();
    }
    const Player::Decision decision = own.Decide();
    auto next = MakeInstance(data);
    auto nextTwin = MakeInstance(data);
    next->twin = nextTwin;
    own.StartAs(next, 19000, Player::Anchor::Now, decision);
    twin.StartAs(nextTwin, 19000, Player::Anchor::Now, decision);
    EXPECT_EQ(nextTwin->startFrame, next->startFrame) << c.name;
    EXPECT_EQ(nextTwin->startMusicTime, next->startMusicTime) << c.name;
    EXPECT_EQ(next->startFrame, c.followed ? 23050 : 19000) << c.name;
    EXPECT_EQ(songTwin->state, c.followed ? InstanceState::Playing : InstanceState::Stopped) << c.name;
    EXPECT_EQ(song->state, songTwin->state) << c.name;
  }
}

}  // namespace
}  // namespace tw
