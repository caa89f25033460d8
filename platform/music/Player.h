#pragma once

#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "common/TempoMap.h"
#include "engine/MusicPlatform.h"
#include "platform/midifile/Song.h"

namespace tw {

class MidiOut;
class NotifyChannel;

// A song as a segment holds it: read once, then shared read-only by every
// instance that plays it, on any thread.
//
// Two clocks: music time (768 ticks a quarter) is what positions, seeks and
// durations count, through tempo; an event sounds at the time of the file's
// own tick, through timing, so that rounding to music time moves no note.
// The file's tick comes back from the music time whenever a music tick is
// shorter than the file's (every division of up to 768 ticks a quarter, and
// SMPTE divisions as fine): each file tick then has a music tick of its own.
// A finer division, or format 2 (whose tracks start at music-time offsets),
// plays in music time as it stands.
struct SongData {
  explicit SongData(Song s);
  Song song;
  TempoMap tempo;
  std::uint16_t channels = 0;  // the channels the song uses

  // The song time (seconds from tick 0) at which an event of that music time sounds.
  double EventSeconds(std::int32_t musicTime) const { return timing_.TicksToSeconds(FileTicks(musicTime)); }
  // The song time of any music-time point, unrounded: where a start point
  // or the song's end lies on the events' clock.
  double PointSeconds(double musicTime) const {
    return timing_.TicksToSeconds(musicTime * fileTicksPerTick_);
  }

 private:
  double FileTicks(std::int32_t musicTime) const {
    return snaps_ ? std::nearbyint(musicTime * fileTicksPerTick_) : musicTime;
  }

  // The file's ticks a music tick holds (below 1 when snaps_), and the map
  // over file ticks: each tempo at its file tick, its beats per minute scaled
  // so that SpanSeconds of file ticks gives the file's own seconds.
  double fileTicksPerTick_ = 1.0;
  bool snaps_ = false;
  TempoMap timing_;
};

enum class InstanceState : std::uint8_t { Playing, Ended, Stopped };

// The first tick a start point plays from. The engine starts every song from
// its beginning at point 1 (it never starts one at 0), so a point within the
// song's first tick (0 or 1) plays every event of tick 0 with the rest. Any
// other point plays what begins at or after it: a note that begins exactly at
// the point sounds, a note begun before it is not struck (it stays silent
// until its next note-on), and what the channels were set to before it
// (programs, controllers, pitch bend, SysEx) is chased.
std::int32_t FirstTickPlayed(std::int32_t startPoint) noexcept;

// One playing of a segment from a start point (the segment state). Made and
// released on the GUI thread (the rendering threads hand theirs back, see
// PlayerDeck). A song comes as two instances: the one the performance's own
// player keeps (its clock, its decisions, the segment state the engine
// holds) and its twin, which the player that renders it moves along. Each is
// written by one thread only; what the rendering side finds out travels in
// the twin's atomics below, which the performance's player reads (Follow).
struct Instance {
  Instance(std::shared_ptr<const SongData> songData, std::int32_t startTick, std::vector<SongEvent> chase);

  const std::shared_ptr<const SongData> data;
  const std::int32_t startTick;
  const double startSeconds;  // song time of startTick, in music time (positions)
  const double endSeconds;    // song time of the end (never before the start)
  // The events' clock (SongData::EventSeconds): the song time startFrame
  // stands for (that of the first tick played), and the song's end (the time
  // its last tick sounds).
  const double originSeconds;
  const double finalSeconds;
  std::int32_t startMusicTime = 0;
  std::int64_t startFrame = 0;  // on the clock of the player's output
  // Started, but its first frame is the first block its output renders (see
  // Player::Anchor); until then its music time stands at startMusicTime.
  bool waiting = false;
  std::vector<SongEvent> chase;  // sent before the first event; replaced on a port change
  std::size_t cursor = 0;
  bool chaseSent = false;
  bool almostEndQueued = false;
  // Its end is queued (ahead of its last frame when the player tells ends
  // early); it plays on to that frame whatever comes, and a song started
  // meanwhile begins there.
  bool endNoticed = false;
  InstanceState state = InstanceState::Playing;

  // Told by the player that renders this instance, for any thread: the frame
  // a waiting start took (kNotAnchored until then), the end told, the end
  // reached. Written after the fields they stand for.
  static constexpr std::int64_t kNotAnchored = std::numeric_limits<std::int64_t>::min();
  std::atomic<std::int64_t> anchoredFrame{kNotAnchored};
  std::atomic<bool> endTold{false};
  std::atomic<bool> ended{false};
  // In the performance's player: the instance that renders this one (nullptr
  // in a player that renders).
  std::shared_ptr<const Instance> twin;

  bool Finishing() const noexcept { return state == InstanceState::Playing && endNoticed; }
};

// The sequencer of one performance: its current instance, its music-time
// clock, its notification queue and the channels waiting to be silenced.
//
// Times are frames (samples at the player's rate) on the clock of the output
// in use: the synthesizer's sample clock, or a steady_clock count for an ALSA
// port.
//
// Threads: a player belongs to one thread at a time. A performance keeps one
// of its own on the GUI thread, which never renders: its clock answers the
// engine at once, and it takes every decision (Decide). The twin that renders
// belongs to the thread that renders its output (see PlayerDeck), which
// applies the same commands with the decisions taken on the GUI thread, so
// that both agree on what plays. None of the member functions called there
// allocates or frees: instances and channels handed back are released on
// another thread. Only the notification queue has two ends:
// TakeNotification may run on another thread than the one that queues.
class Player {
 public:
  explicit Player(double sampleRate) : sampleRate_(sampleRate) {}
  Player(const Player&) = delete;
  Player& operator=(const Player&) = delete;

  // What a start, a stop or a hand-over acts on, as the performance's player
  // sees it: the current song was told as ended (and plays its last frames),
  // and the song before it still plays its own. The player that renders may
  // have found more meanwhile; it follows these, so both stay alike.
  struct Decision {
    bool currentFinishing = false;
    bool finishingPlays = false;
  };
  Decision Decide() const noexcept;

  double SampleRate() const noexcept { return sampleRate_; }

  // Where a started instance takes its first frame: now, or the first block
  // its output renders after the call. The built-in synthesizer takes the
  // latter: its output may still be opening, or its SoundFont loading, and
  // a song must neither lose its first notes nor count time it did not play.
  enum class Anchor : std::uint8_t { Now, FirstBlock };

  // Starts the instance, replacing (and stopping) the current one, which is
  // handed back to be released off the rendering thread. A song whose end is told
  // and which still plays its last frames is not cut: the new one begins at
  // its last frame, so that one song follows another without a gap.
  std::shared_ptr<Instance> Start(std::shared_ptr<Instance> instance, std::int64_t now,
                                  Anchor anchor = Anchor::Now) {
    return StartAs(std::move(instance), now, anchor, Decide());
  }
  std::shared_ptr<Instance> StartAs(std::shared_ptr<Instance> instance, std::int64_t now, Anchor anchor,
                                    Decision decision);
  // Songs end this long (output frames) before their last frame is rendered:
  // time for the window to choose the next song, which then begins at that
  // frame. 0, the default, tells each end at its frame.
  void SetEndNotice(double frames) noexcept { endNoticeFrames_ = frames; }
  // The song that plays on after its end was told, taken out to play on in
  // another player (a performance going away hands it to the next); nullptr
  // when none.
  std::shared_ptr<Instance> TakeFinishing() noexcept { return TakeFinishingAs(Decide()); }
  std::shared_ptr<Instance> TakeFinishingAs(Decision decision) noexcept;
  // Plays that finishing song on to its end (nothing when null); a song it
  // held before is handed back to be released off the rendering thread.
  std::shared_ptr<Instance> Adopt(std::shared_ptr<Instance> finishing) noexcept;
  // An instance waiting for its first block starts at frame: the output calls
  // this before each block it renders, ahead of Dispatch.
  void AnchorAt(std::int64_t frame) noexcept;
  // Something plays or waits to be silenced: the output is needed.
  bool Busy() const noexcept;
  // Stops that instance at frame now if it is this player's and still plays:
  // option 4, and its channels are silenced at the next dispatch (if it has
  // sent anything). The end of the current instance, queued and not yet
  // taken, is taken back (a starting instance does the same): a song's end
  // acts only on its own song. A song whose end was told plays on to it.
  void Stop(const Instance* instance, std::int64_t now) { StopAs(instance, now, Decide().currentFinishing); }
  // The same, told (a decision) whether the current song's end was told.
  void StopAs(const Instance* instance, std::int64_t now, bool currentFinishing);
  // Stops whatever plays.
  void StopAll(std::int64_t now) { Stop(current_.get(), now); }

  // The performance's player: takes in what the players that render its
  // songs have found (a waiting start's frame, an end told or reached).
  void Follow() noexcept;
  // The performance's player: a new twin that renders its songs on another
  // output from frame now on, each song a fresh instance that this player's
  // own now follows. The current song has sent nothing there: from the song
  // tick chaseTick (or its start, when below 0) it sends the state its
  // channels are in at that tick, then its events. GUI thread.
  std::unique_ptr<Player> MakeTwin(double chaseTick, std::int64_t now) const;

  // Sends everything due before frame limit to out: silencing first, then the
  // chase of a new instance, then its events; queues options 2 and 1 when
  // their time has come.
  void Dispatch(double limit, MidiOut& out);
  // The frame of the next thing Dispatch has to do (a very large value when
  // nothing waits).
  double NextFrame() const;

  // The performance's music time at that frame.
  std::int32_t MusicTimeAt(std::int64_t frame) const;
  // The tempo of the instance playing at that music time (120 bpm when none
  // plays); until receives the music time of the next tempo change.
  double TempoAt(std::int32_t musicTime, std::int32_t& until) const;
  // The song position (ticks) reached at that frame by the current instance,
  // or -1 when none plays.
  double SongTickAt(std::int64_t frame) const;

  // Moves every frame the player holds by delta (a change of output clock).
  void Rebase(std::int64_t delta);
  // Channels the previous output still has to silence; cleared.
  std::uint16_t TakeSilence() noexcept;
  void AddSilence(std::uint16_t channels) noexcept { silence_ |= channels; }

  const std::shared_ptr<Instance>& Current() const noexcept { return current_; }
  bool NotificationsOn() const noexcept { return notificationsOn_; }

  // Sets the channel signalled for each notification queued; the previous one
  // is handed back to be released off the rendering thread.
  std::shared_ptr<NotifyChannel> SwapChannel(std::shared_ptr<NotifyChannel> channel);
  void EnableNotifications() noexcept { notificationsOn_ = true; }
  bool TakeNotification(DMUS_NOTIFICATION_PMSG& record);

 private:
  void Queue(std::int32_t option, std::int32_t musicTime);
  void DispatchOne(Instance& inst, double limit, MidiOut& out, bool tells);
  double FrameOfSeconds(const Instance& inst, double songSeconds) const;
  double MusicTimeExact(std::int64_t frame) const;
  double MusicTimeOf(const Instance& inst, std::int64_t frame) const;

  const double sampleRate_;
  std::shared_ptr<Instance> current_;
  // The song before current_, playing its last frames after its end was told.
  std::shared_ptr<Instance> finishing_;
  double endNoticeFrames_ = 0.0;
  // The music-time clock: while an instance plays (or after it ended) it
  // follows the instance's tempo map; otherwise it runs at 120 bpm from the
  // anchor.
  bool followsInstance_ = false;
  std::int64_t anchorFrame_ = 0;
  double anchorMusicTime_ = 0.0;
  std::uint16_t silence_ = 0;

  // The song's other notifications wait in a ring that gives way, oldest
  // first, when nobody reads; the end of the song waits apart and is never
  // dropped. An end is always the last thing its instance queues, and a new
  // start or a stop takes it back before queueing anything else, so it is
  // read after everything in the ring and only while its song is current.
  // One thread queues, another may read: each record is one atomic word
  // (option and music time), and the writer that gives the oldest way moves
  // the read position as the reader does, whichever comes first.
  static constexpr std::size_t kQueueSize = 64;
  std::array<std::atomic<std::uint64_t>, kQueueSize> queue_{};
  std::atomic<std::uint64_t> queueHead_{0};
  std::atomic<std::uint64_t> queueTail_{0};
  std::atomic<std::uint64_t> end_{0};  // 0: none queued
  bool notificationsOn_ = false;
  std::shared_ptr<NotifyChannel> channel_;
};

}  // namespace tw
