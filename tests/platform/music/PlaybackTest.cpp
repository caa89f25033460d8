// The performance rendered offline with TimGM6mb: where notes sound, what a
// stop, a replacement and a start in the middle leave behind, the master
// level, and the music-time clock.

#include <gtest/gtest.h>

#include <cmath>

#include "MusicTestSupport.h"
#include "common/Error.h"

namespace tw::test {
namespace {

constexpr int kOrgan = 19;      // sustains until its note-off
constexpr int kXylophone = 13;  // a sharp attack

// Where a note's attack shows in the audio, after the frame it was started at.
std::int64_t AttackDelay(int program) {
  OfflineRig rig;
  rig.Play(rig.Load({Program(0, 0, program), NoteOn(0, 0, 72, 127), NoteOff(768, 0, 72)}));
  rig.RenderTo(0.5);
  return rig.FirstAbove(rig.Peak(0, 0.5) * 1e-3f);
}

class NoteTiming : public ::testing::TestWithParam<std::int32_t> {};

TEST_P(NoteTiming, NoteStartsAtTheBlockNearestItsExactFrame) {
  const std::int32_t tick = GetParam();
  const std::int64_t delay = AttackDelay(kXylophone);
  ASSERT_GE(delay, 0);
  OfflineRig rig;
  rig.Play(rig.Load({Program(0, 0, kXylophone), NoteOn(tick, 0, 72, 127), NoteOff(tick + 768, 0, 72)}));
  const double noteSeconds = tick * kFramesPerTickAt120 / kRate;
  rig.RenderTo(noteSeconds + 0.5);
  const double ideal = tick * kFramesPerTickAt120;
  const std::int64_t onset = rig.FirstAbove(rig.Peak(0, noteSeconds + 0.5) * 1e-3f);
  ASSERT_GE(onset, 0);
  // FluidSynth starts notes on 64-frame blocks: half a block either way.
  EXPECT_LE(std::fabs(static_cast<double>(onset - delay) - ideal), 32.0) << "onset " << onset;
}

// Exact frames 2871.1 (the next block is 9 frames later), 20097.6 (the block
// just before it; the next is 62 frames late) and 22050 (the next block is 30
// frames later; the one before is 34 early).
INSTANTIATE_TEST_SUITE_P(Ticks, NoteTiming, ::testing::Values(100, 700, 768));

TEST(Playback, StopSilencesAHeldNoteWithinItsRelease) {
  for (const bool stop : {true, false}) {
    OfflineRig rig;
    auto segment = rig.Load(
        {Program(0, 0, kOrgan), Control(0, 0, 64, 127), NoteOn(768, 0, 60, 127), NoteOff(768 * 8, 0, 60)});
    auto state = rig.Play(segment);
    rig.RenderTo(1.5);
    if (stop) {
      rig.performance->Stop(segment, state, 0, 0);
    }
    rig.RenderTo(3.0);
    const float notePeak = rig.Peak(0.6, 1.5);
    ASSERT_GT(notePeak, 0.01f);
    EXPECT_LT(rig.Peak(0.0, 0.49), 1e-5f) << "sound before the note";
    if (stop) {
      // Held by its note and by the sustain pedal, the note still ends.
      EXPECT_LT(rig.Peak(2.5, 3.0), notePeak * 1e-3f);
    } else {
      EXPECT_GT(rig.Peak(2.5, 3.0), notePeak * 0.3f);
    }
  }
}

TEST(Playback, ReplacedSegmentStopsAndTheNewOneStarts) {
  OfflineRig rig;
  auto first = rig.Load({Program(0, 0, kOrgan), NoteOn(0, 0, 60, 127), NoteOff(768 * 16, 0, 60)});
  auto second = rig.Load({Program(0, 1, kXylophone), NoteOn(768 * 3, 1, 84, 127), NoteOff(768 * 4, 1, 84)});
  auto firstState = rig.Play(first);
  rig.RenderTo(1.0);
  auto secondState = rig.Play(second);
  rig.RenderTo(4.0);
  const float organ = rig.Peak(0.2, 1.0);
  EXPECT_LT(rig.Peak(2.0, 2.4), organ * 1e-3f) << "the first segment goes on";
  EXPECT_GT(rig.Peak(2.5, 3.0), organ * 0.1f) << "the second segment is silent";
  // The second song (two seconds) then plays to its end.
  EXPECT_EQ(rig.Notifications(), (std::vector<std::int32_t>{kSegmentStarted, kSegmentAborted, kSegmentStarted,
                                                            kSegmentAlmostEnded, kSegmentEnded}));
  EXPECT_GE(secondState->GetStartTime(), firstState->GetStartTime() + 1536 - 2);
}

// A start in the middle: the channel state before the start point is sent
// first, so the note sounds exactly as in a song that set it at its start.
TEST(Playback, StartInTheMiddleSoundsWithTheSongsOwnInstrument) {
  const auto render = [](const std::vector<TestEvent>& events, std::int32_t start) {
    OfflineRig rig;
    rig.Play(rig.Load(events), start);
    rig.RenderTo(1.5);
    return rig.audio;
  };
  const std::vector<TestEvent> late = {Program(0, 0, kOrgan), Control(0, 0, 7, 60), NoteOn(400, 0, 48),
                                       NoteOff(500, 0, 48),   NoteOn(1536, 0, 60),  NoteOff(2304, 0, 60)};
  const std::vector<TestEvent> early = {Program(0, 0, kOrgan), Control(0, 0, 7, 60), NoteOn(768, 0, 60),
                                        NoteOff(1536, 0, 60)};
  const std::vector<TestEvent> plain = {NoteOn(768, 0, 60), NoteOff(1536, 0, 60)};
  const RenderedAudio fromMiddle = render(late, 768);
  const RenderedAudio reference = render(early, 0);
  const RenderedAudio piano = render(plain, 0);
  const auto maxDifference = [](const RenderedAudio& a, const RenderedAudio& b) {
    float d = 0.0f;
    for (std::size_t i = 0; i < a.left.size(); ++i) {
      d = std::max(d, std::fabs(a.left[i] - b.left[i]));
    }
    return d;
  };
  const float peak = PeakOf(reference);
  ASSERT_GT(peak, 0.002f);
  EXPECT_LT(maxDifference(fromMiddle, reference), peak * 1e-3f);
  EXPECT_GT(maxDifference(piano, reference), peak * 0.1f) << "the fixture cannot tell instruments apart";
}

TEST(Playback, MasterVolumeChangesTheLevelByItsDecibels) {
  const auto levelOf = [](std::int32_t hundredths) {
    OfflineRig rig;
    rig.performance->SetMasterVolume(hundredths);
    rig.Play(rig.Load({Program(0, 0, kOrgan), NoteOn(0, 0, 60, 100), NoteOff(768 * 3, 0, 60)}));
    rig.RenderTo(1.2);
    return rig.Rms(0.2, 1.2);
  };
  const double reference = levelOf(0);
  ASSERT_GT(reference, 0.0);
  for (const std::int32_t level : {-2500, -750, 600, 1000}) {
    const double db = 20.0 * std::log10(levelOf(level) / reference);
    EXPECT_NEAR(db, level / 100.0, 0.05) << "level " << level;
  }
}

// Sixteen channels of chords and drums, loud: at +10 dB nothing reaches full scale.
TEST(Playback, BusySongDoesNotClipAtTheLoudestLevel) {
  std::vector<TestEvent> events;
  for (int ch = 0; ch < 16; ++ch) {
    if (ch != 9) {
      events.push_back(Program(0, ch, ch * 8 + 1));
    }
    events.push_back(Control(0, ch, 7, 127));
    events.push_back(Control(0, ch, 10, ch % 2 == 0 ? 0 : 127));
  }
  for (int step = 0; step < 8; ++step) {
    for (int ch = 0; ch < 16; ++ch) {
      for (const int interval : {0, 4, 7, 12}) {
        const int key = ch == 9 ? 35 + interval : 36 + (ch % 4) * 12 + interval;
        events.push_back(NoteOn(step * 384, ch, key, 127));
        events.push_back(NoteOff(step * 384 + 380, ch, key));
      }
    }
  }
  OfflineRig rig;
  rig.performance->SetMasterVolume(1000);
  rig.Play(rig.Load(events));
  rig.RenderTo(3.0);
  const float peak = rig.Peak(0.0, 3.0);
  EXPECT_GT(peak, 0.5f) << "the fixture is not loud";
  EXPECT_LT(peak, 1.0f);
}

TEST(Playback, MusicTimeFollowsTheTempoMapAndRunsAt120WhenNothingPlays) {
  OfflineRig rig;
  // 120 bpm for 768 ticks (0.5 s), then 60 bpm: the song's 3072 ticks end at 3.5 s.
  auto segment = rig.Load({Tempo(0, 120.0), Tempo(768, 60.0), NoteOn(0, 0, 60), NoteOff(3072, 0, 60)}, 3072);
  rig.RenderTo(0.1);
  auto state = rig.Play(segment);
  const std::int32_t start = state->GetStartTime();
  EXPECT_EQ(start, rig.performance->GetMusicTime());
  std::int32_t until = 0;
  EXPECT_DOUBLE_EQ(rig.performance->GetTempo(0, until), 120.0);
  EXPECT_EQ(until, start + 768);
  struct Point {
    double seconds;  // since the start
    double ticks;    // music time since the start
  };
  for (const Point p :
       {Point{0.25, 384}, Point{0.5, 768}, Point{1.5, 1536}, Point{3.5, 3072}, Point{4.5, 4608}}) {
    rig.RenderTo(0.1 + p.seconds);
    EXPECT_NEAR(rig.performance->GetMusicTime() - start, p.ticks, 1.0) << p.seconds << " s";
  }
}

TEST(Playback, SongStartedAtItsEndEndsAtOnce) {
  OfflineRig rig;
  auto segment = rig.Load({NoteOn(0, 0, 60), NoteOff(768, 0, 60)});
  rig.Play(segment, 5000);
  rig.RenderTo(0.05);
  EXPECT_EQ(rig.Notifications(),
            (std::vector<std::int32_t>{kSegmentStarted, kSegmentAlmostEnded, kSegmentEnded}));
}

TEST(Playback, NotificationsComeInOrderAndAStoppedSongNeverEnds) {
  struct Case {
    double stopAt;  // seconds; 0: never stopped
    std::vector<std::int32_t> expected;
  };
  const Case cases[] = {
      {0.0, {kSegmentStarted, kSegmentAlmostEnded, kSegmentEnded}},
      {0.5, {kSegmentStarted, kSegmentAborted}},
      {2.7, {kSegmentStarted, kSegmentAlmostEnded, kSegmentAborted}},
  };
  for (const Case& c : cases) {
    OfflineRig rig;
    // Three seconds at 120 bpm.
    auto segment = rig.Load({NoteOn(0, 0, 60), NoteOff(768, 0, 60)}, 768 * 6);
    auto state = rig.Play(segment);
    if (c.stopAt > 0.0) {
      rig.RenderTo(c.stopAt);
      rig.performance->Stop(segment, state, 0, 0);
      // A second stop of the same instance changes nothing.
      rig.performance->Stop(segment, state, 0, 0);
    }
    rig.RenderTo(4.0);
    EXPECT_EQ(rig.Notifications(), c.expected) << "stopped at " << c.stopAt;
  }
}

// The window's way at a song's end: it reads the end, stops, makes a new
// performance and starts the next song on it (here the same song, looped).
// Told of the end ahead of the last frame, it starts that song in time: the
// two notes lie one song's length apart, to the sample the synthesizer's
// block allows, and the first song is not cut by its performance going.
TEST(Playback, TheNextSongOnANewPerformanceBeginsWhereTheLastOneEnds) {
  OfflineRig rig;
  rig.performance->SetNotificationHandle(rig.root->CreateEvent(nullptr));
  // Half a second: 22050 frames; its end lies 34 frames into a block.
  auto segment = rig.Load({Program(0, 0, kXylophone), NoteOn(0, 0, 72, 127), NoteOff(700, 0, 72)}, 768);
  auto state = rig.Play(segment, 1);
  std::int64_t toldAt = -1;
  while (toldAt < 0 && rig.audio.left.size() < 44100) {
    rig.RenderTo(static_cast<double>(rig.audio.left.size() + 256) / kRate);
    for (const std::int32_t option : rig.Notifications()) {
      if (option == kSegmentEnded) {
        toldAt = static_cast<std::int64_t>(rig.audio.left.size());
      }
    }
  }
  // A tenth of a second (4410 frames) ahead, to the block (64 frames) and
  // the 256 frames rendered at a time.
  ASSERT_GE(toldAt, 22050 - 4410);
  ASSERT_LE(toldAt, 22050 - 4410 + 64 + 256);
  rig.performance->Stop(segment, state, 0, 0);
  auto next = rig.root->DirectMusicPerformanceCreate();
  next->Init(0);
  next->SetPort(1, 1);
  next->AddNotificationType(kNotifySegment);
  next->SetNotificationHandle(rig.root->CreateEvent(nullptr));
  rig.performance = next;
  rig.Play(rig.Load({Program(0, 0, kXylophone), NoteOn(0, 0, 72, 127), NoteOff(700, 0, 72)}, 768), 1);
  rig.RenderTo(1.0);
  // A fifth of the peak: the first note's tail lies far below it when the second starts.
  const float threshold = rig.Peak(0, 1.0) * 0.2f;
  const std::int64_t first = rig.FirstAbove(threshold);
  ASSERT_GE(first, 0);
  const std::int64_t second = rig.FirstAbove(threshold, 22050);
  ASSERT_GE(second, 0);
  // Both notes start on a block: the first at frame 0, the second at the
  // block nearest 22050 (22080).
  EXPECT_NEAR(static_cast<double>(second - first), 22080.0, 2.0);
}

TEST(Playback, NotificationsAreQueuedOnlyOnceAsked) {
  OfflineRig rig;
  auto other = rig.root->DirectMusicPerformanceCreate();
  other->Init(0);
  auto segment = rig.Load({NoteOn(0, 0, 60), NoteOff(100, 0, 60)});
  segment->SetStartPoint(0);
  other->PlaySegment(segment, 0, 0);
  rig.RenderTo(0.5);
  DMUS_NOTIFICATION_PMSG record{7, 7, 7};
  EXPECT_FALSE(other->GetNotificationPMSG(record));
  EXPECT_EQ(record.NotificationOption, 7) << "an empty queue leaves the record alone";
}

TEST(Playback, PlayingAnotherPlatformsSegmentIsAnError) {
  struct Foreign : DirectMusicSegment {
    void SetStandardMidiFile() override {}
    void SetAutoDownloadEnable(bool) override {}
    void SetStartPoint(std::int32_t) override {}
    std::int32_t GetLength() override { return 0; }
    std::vector<TempoPoint> GetTempoMap() override { return {}; }
    std::vector<LyricSyllable> GetLyrics() override { return {}; }
    std::string GetBankWarning() override { return {}; }
  };
  OfflineRig rig;
  EXPECT_THROW(rig.performance->PlaySegment(std::make_shared<Foreign>(), 0, 0), Error);
  EXPECT_THROW(rig.performance->PlaySegment(nullptr, 0, 0), Error);
}

}  // namespace
}  // namespace tw::test
