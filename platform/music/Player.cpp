#include "platform/music/Player.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>

#include "common/MidiBytes.h"
#include "platform/midifile/TrackReader.h"
#include "platform/music/Chase.h"
#include "platform/music/MidiOut.h"
#include "platform/music/NotifyChannel.h"

namespace tw {

namespace {

// The music time runs at 120 bpm while nothing plays.
constexpr double kIdleTicksPerSecond = SpanTicks(1.0, kDefaultBpm);
// Option 2 comes this long (song time) before the end; a song started closer
// to its end than that queues it as it starts, after option 0.
constexpr double kAlmostEndSeconds = 1.0;
constexpr double kNever = std::numeric_limits<double>::infinity();

// A queued record as one word: a mark that it is there, the option, the music time.
constexpr std::uint64_t kRecordHere = std::uint64_t{1} << 40;

std::uint64_t PackRecord(std::int32_t option, std::int32_t musicTime) {
  return kRecordHere | (static_cast<std::uint64_t>(static_cast<std::uint8_t>(option)) << 32) |
         static_cast<std::uint32_t>(musicTime);
}

DMUS_NOTIFICATION_PMSG UnpackRecord(std::uint64_t word) {
  return {kNotifySegment, static_cast<std::int32_t>((word >> 32) & 0xFF),
          static_cast<std::int32_t>(static_cast<std::uint32_t>(word & 0xFFFFFFFFu))};
}

std::int32_t ToMusicTime(double ticks) {
  // Music time is a 32-bit count that wraps like the platform's own.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::int64_t>(std::floor(ticks))));
}

void SendEvent(const Song& song, const SongEvent& e, MidiOut& out) {
  switch (e.Kind) {
    case SongEventKind::Channel: {
      const std::uint8_t bytes[3] = {e.Status, e.Data1, e.Data2};
      out.Send(std::span<const std::uint8_t>(bytes, ChannelMessageSize(e.Status)));
      return;
    }
    case SongEventKind::SysEx:
    case SongEventKind::Escape:
      out.Send(song.PayloadOf(e));
      return;
    case SongEventKind::Text:
      return;
  }
}

}  // namespace

std::int32_t FirstTickPlayed(std::int32_t startPoint) noexcept { return startPoint <= 1 ? 0 : startPoint; }

SongData::SongData(Song s) : song(std::move(s)), tempo(song.TempoPoints), channels(ChannelsUsed(song)) {
  TickScale scale;
  if (song.Format == 2 || !ScaleOf(static_cast<std::uint16_t>(song.Division), scale) ||
      scale.Num <= scale.Den) {
    timing_ = tempo;
    return;
  }
  // music = round(file * Num / Den) with Num > Den is off by at most half a
  // music tick, less than half a file tick: file = round(music * Den / Num).
  snaps_ = true;
  fileTicksPerTick_ = static_cast<double>(scale.Den) / static_cast<double>(scale.Num);
  std::vector<TempoPoint> points;
  points.reserve(song.TempoPoints.size());
  for (const TempoPoint& p : tempo.Points()) {
    points.push_back(TempoPoint{static_cast<std::int32_t>(FileTicks(p.Time)), p.Bpm * fileTicksPerTick_});
  }
  timing_ = TempoMap(points, points.front().Bpm);
}

Instance::Instance(std::shared_ptr<const SongData> songData, std::int32_t start,
                   std::vector<SongEvent> chaseEvents)
    : data(std::move(songData)),
      startTick(start),
      startSeconds(data->tempo.TicksToSeconds(start)),
      endSeconds(std::max(startSeconds, data->tempo.TicksToSeconds(data->song.Length))),
      originSeconds(data->PointSeconds(FirstTickPlayed(start))),
      finalSeconds(std::max(originSeconds, data->EventSeconds(data->song.Length))),
      chase(std::move(chaseEvents)) {
  const auto& events = data->song.Events;
  cursor = static_cast<std::size_t>(
      std::lower_bound(events.begin(), events.end(), FirstTickPlayed(start),
                       [](const SongEvent& e, std::int32_t t) { return e.Time < t; }) -
      events.begin());
}

Player::Decision Player::Decide() const noexcept {
  return {current_ && current_->Finishing(), finishing_ && finishing_->state == InstanceState::Playing};
}

std::shared_ptr<Instance> Player::StartAs(std::shared_ptr<Instance> instance, std::int64_t now, Anchor anchor,
                                          Decision decision) {
  std::shared_ptr<Instance> old;
  bool follows = finishing_ && decision.finishingPlays;
  if (current_ && decision.currentFinishing) {
    // Told as ended, it plays on; a song before it that still plays (only a
    // start within the last frames of two songs in a row) gives way.
    if (finishing_ && decision.finishingPlays) {
      finishing_->state = InstanceState::Stopped;
      silence_ |= finishing_->data->channels;
    }
    old = std::exchange(finishing_, std::move(current_));
    followsInstance_ = false;
    follows = true;
  }
  // After a finishing song the new one begins at that song's last frame,
  // its music time following on from there.
  std::int64_t startFrame = now;
  double startMusicTime = 0.0;
  if (follows) {
    const double last = FrameOfSeconds(*finishing_, finishing_->finalSeconds);
    startFrame = std::max(now, static_cast<std::int64_t>(std::llround(last)));
    startMusicTime = MusicTimeOf(*finishing_, startFrame);
  }
  // A current song still here was not told as ended (as decided): it stops.
  StopAs(current_.get(), now, false);
  if (!follows) {
    startMusicTime = MusicTimeExact(now);
  }
  end_.store(0, std::memory_order_release);
  anchorMusicTime_ = startMusicTime;
  anchorFrame_ = startFrame;
  instance->startFrame = startFrame;
  instance->startMusicTime = ToMusicTime(startMusicTime);
  instance->waiting = !follows && anchor == Anchor::FirstBlock;
  if (!old) {
    old = std::move(current_);
  }
  current_ = std::move(instance);
  followsInstance_ = true;
  Queue(kSegmentStarted, current_->startMusicTime);
  return old;
}

std::shared_ptr<Instance> Player::TakeFinishingAs(Decision decision) noexcept {
  if (current_ && decision.currentFinishing) {
    anchorMusicTime_ = MusicTimeOf(*current_, anchorFrame_);
    followsInstance_ = false;
    return std::move(current_);
  }
  if (finishing_ && decision.finishingPlays) {
    return std::move(finishing_);
  }
  return nullptr;
}

std::shared_ptr<Instance> Player::Adopt(std::shared_ptr<Instance> finishing) noexcept {
  if (!finishing) {
    return nullptr;
  }
  if (finishing_ && finishing_->state == InstanceState::Playing) {
    finishing_->state = InstanceState::Stopped;
    silence_ |= finishing_->data->channels;
  }
  return std::exchange(finishing_, std::move(finishing));
}

void Player::AnchorAt(std::int64_t frame) noexcept {
  if (current_ && current_->waiting && current_->state == InstanceState::Playing) {
    current_->waiting = false;
    current_->startFrame = frame;
    current_->anchoredFrame.store(frame, std::memory_order_release);
  }
}

void Player::Follow() noexcept {
  for (Instance* p : {current_.get(), finishing_.get()}) {
    if (p == nullptr || !p->twin || p->state != InstanceState::Playing) {
      continue;
    }
    const Instance& twin = *p->twin;
    // The end first: the frame a start took is written before it.
    if (twin.ended.load(std::memory_order_acquire)) {
      p->state = InstanceState::Ended;
      p->endNoticed = true;
    } else if (twin.endTold.load(std::memory_order_acquire)) {
      p->endNoticed = true;
    }
    const std::int64_t anchored = twin.anchoredFrame.load(std::memory_order_acquire);
    if (p->waiting && anchored != Instance::kNotAnchored) {
      p->waiting = false;
      p->startFrame = anchored;
    }
  }
}

std::unique_ptr<Player> Player::MakeTwin(double chaseTick, std::int64_t now) const {
  auto twin = std::make_unique<Player>(sampleRate_);
  twin->endNoticeFrames_ = endNoticeFrames_;
  twin->followsInstance_ = followsInstance_;
  twin->anchorFrame_ = anchorFrame_;
  twin->anchorMusicTime_ = anchorMusicTime_;
  twin->notificationsOn_ = notificationsOn_;
  const auto copy = [&](const std::shared_ptr<Instance>& own, bool current) -> std::shared_ptr<Instance> {
    if (!own) {
      return nullptr;
    }
    const Song& song = own->data->song;
    // A song that has not gone past its start point sends what its start
    // sends (the events of tick 0 for a start at point 1 among them).
    const std::int32_t from = current && chaseTick > static_cast<double>(own->startTick)
                                  ? static_cast<std::int32_t>(std::ceil(chaseTick))
                                  : FirstTickPlayed(own->startTick);
    auto made = std::make_shared<Instance>(
        own->data, own->startTick,
        current && own->state == InstanceState::Playing ? BuildChase(song, from) : std::vector<SongEvent>{});
    made->startMusicTime = own->startMusicTime;
    made->startFrame = own->startFrame;
    made->waiting = own->waiting;
    made->endNoticed = own->endNoticed;
    made->state = own->state;
    if (current) {
      made->cursor = static_cast<std::size_t>(
          std::lower_bound(song.Events.begin(), song.Events.end(), from,
                           [](const SongEvent& e, std::int32_t t) { return e.Time < t; }) -
          song.Events.begin());
    } else {
      // A song playing its last frames ends there, without sound on the new output.
      made->cursor = song.Events.size();
    }
    made->almostEndQueued =
        own->endNoticed ||
        (!own->waiting &&
         FrameOfSeconds(*own, std::max(own->originSeconds, own->finalSeconds - kAlmostEndSeconds)) <
             static_cast<double>(now));
    own->twin = made;
    return made;
  };
  twin->current_ = copy(current_, true);
  twin->finishing_ = copy(finishing_, false);
  return twin;
}

bool Player::Busy() const noexcept {
  return silence_ != 0 || (current_ && current_->state == InstanceState::Playing) ||
         (finishing_ && finishing_->state == InstanceState::Playing);
}

void Player::StopAs(const Instance* instance, std::int64_t now, bool currentFinishing) {
  if (instance != nullptr && instance == current_.get()) {
    end_.store(0, std::memory_order_release);
  }
  if (instance == nullptr || instance != current_.get() || current_->state != InstanceState::Playing ||
      currentFinishing) {
    return;
  }
  anchorMusicTime_ = MusicTimeExact(now);
  anchorFrame_ = now;
  followsInstance_ = false;
  current_->state = InstanceState::Stopped;
  // A song stopped before it began (waiting for its first block, or for the
  // end of the song before it) has sent nothing: it leaves that song's
  // sound alone.
  if (current_->chaseSent) {
    silence_ |= current_->data->channels;
  }
  Queue(kSegmentAborted, ToMusicTime(anchorMusicTime_));
}

double Player::FrameOfSeconds(const Instance& inst, double songSeconds) const {
  return static_cast<double>(inst.startFrame) + (songSeconds - inst.originSeconds) * sampleRate_;
}

void Player::Dispatch(double limit, MidiOut& out) {
  if (silence_ != 0) {
    out.Silence(silence_);
    silence_ = 0;
  }
  // The finishing song first: its last events and its silencing come before
  // the chase of the song that follows it in the same block.
  if (finishing_ && finishing_->state == InstanceState::Playing) {
    DispatchOne(*finishing_, limit, out, false);
  }
  if (current_ && current_->state == InstanceState::Playing && !current_->waiting) {
    DispatchOne(*current_, limit, out, true);
  }
}

void Player::DispatchOne(Instance& inst, double limit, MidiOut& out, bool tells) {
  if (static_cast<double>(inst.startFrame) >= limit) {
    return;  // it follows a finishing song and has not begun
  }
  const Song& song = inst.data->song;
  if (!inst.chaseSent) {
    for (const SongEvent& e : inst.chase) {
      SendEvent(song, e, out);
    }
    inst.chaseSent = true;
  }
  while (inst.cursor < song.Events.size()) {
    const SongEvent& e = song.Events[inst.cursor];
    // Events of one music tick keep their order (a note-off ahead of the
    // note-on of its key); one whose own time lies before that of an event
    // ahead of it leaves with that event.
    if (FrameOfSeconds(inst, inst.data->EventSeconds(e.Time)) >= limit) {
      break;
    }
    SendEvent(song, e, out);
    ++inst.cursor;
  }
  if (!tells) {
    inst.almostEndQueued = true;
    inst.endNoticed = true;
  }
  if (!inst.almostEndQueued) {
    const double frame =
        FrameOfSeconds(inst, std::max(inst.originSeconds, inst.finalSeconds - kAlmostEndSeconds));
    if (frame < limit) {
      inst.almostEndQueued = true;
      Queue(kSegmentAlmostEnded, MusicTimeAt(static_cast<std::int64_t>(std::ceil(frame))));
    }
  }
  const double endFrame = FrameOfSeconds(inst, inst.finalSeconds);
  if (!inst.endNoticed && endFrame < limit + endNoticeFrames_) {
    inst.endNoticed = true;
    inst.endTold.store(true, std::memory_order_release);
    Queue(kSegmentEnded, MusicTimeAt(static_cast<std::int64_t>(std::ceil(endFrame))));
  }
  if (inst.cursor == song.Events.size() && endFrame < limit) {
    inst.state = InstanceState::Ended;
    inst.ended.store(true, std::memory_order_release);
    // Notes a song leaves sounding (no note-off, a pedal left down) must not
    // hang once it has ended.
    out.Silence(inst.data->channels);
  }
}

double Player::NextFrame() const {
  if (silence_ != 0) {
    return -kNever;
  }
  double next = kNever;
  for (const Instance* p : {finishing_.get(), current_.get()}) {
    if (p == nullptr || p->state != InstanceState::Playing || p->waiting) {
      continue;
    }
    const Instance& inst = *p;
    if (!inst.chaseSent) {
      next = std::min(next, static_cast<double>(inst.startFrame));
      continue;
    }
    next = std::min(next, FrameOfSeconds(inst, inst.finalSeconds));
    if (!inst.almostEndQueued) {
      next = std::min(
          next, FrameOfSeconds(inst, std::max(inst.originSeconds, inst.finalSeconds - kAlmostEndSeconds)));
    }
    if (!inst.endNoticed) {
      next = std::min(next, FrameOfSeconds(inst, inst.finalSeconds) - endNoticeFrames_);
    }
    const auto& events = inst.data->song.Events;
    if (inst.cursor < events.size()) {
      next = std::min(next, FrameOfSeconds(inst, inst.data->EventSeconds(events[inst.cursor].Time)));
    }
  }
  return next;
}

double Player::MusicTimeOf(const Instance& inst, std::int64_t frame) const {
  if (inst.waiting || frame < inst.startFrame) {
    return inst.startMusicTime;
  }
  const double songSeconds = inst.startSeconds + static_cast<double>(frame - inst.startFrame) / sampleRate_;
  if (songSeconds <= inst.endSeconds) {
    return inst.startMusicTime + (inst.data->tempo.SecondsToTicks(songSeconds) - inst.startTick);
  }
  const double endTick = std::max<double>(inst.data->song.Length, inst.startTick);
  return inst.startMusicTime + (endTick - inst.startTick) +
         (songSeconds - inst.endSeconds) * kIdleTicksPerSecond;
}

double Player::MusicTimeExact(std::int64_t frame) const {
  if (followsInstance_ && current_) {
    return MusicTimeOf(*current_, frame);
  }
  return anchorMusicTime_ + static_cast<double>(frame - anchorFrame_) / sampleRate_ * kIdleTicksPerSecond;
}

std::int32_t Player::MusicTimeAt(std::int64_t frame) const { return ToMusicTime(MusicTimeExact(frame)); }

double Player::TempoAt(std::int32_t musicTime, std::int32_t& until) const {
  until = std::numeric_limits<std::int32_t>::max();
  if (!followsInstance_ || !current_) {
    return kDefaultBpm;
  }
  const Instance& inst = *current_;
  // A time before the instance started (the engine asks for time 0) means the
  // tempo the song starts with.
  const double tick =
      std::max<double>(inst.startTick, static_cast<double>(inst.startTick) +
                                           (static_cast<double>(musicTime) - inst.startMusicTime));
  if (const std::optional<std::int32_t> next = inst.data->tempo.NextChangeAfter(tick)) {
    const double at = static_cast<double>(inst.startMusicTime) + (*next - inst.startTick);
    until = at < static_cast<double>(until) ? static_cast<std::int32_t>(at) : until;
  }
  return inst.data->tempo.BpmAt(tick);
}

double Player::SongTickAt(std::int64_t frame) const {
  if (!current_ || current_->state != InstanceState::Playing) {
    return -1.0;
  }
  const Instance& inst = *current_;
  if (inst.waiting || frame < inst.startFrame) {
    return inst.startTick;
  }
  return inst.data->tempo.SecondsToTicks(inst.startSeconds +
                                         static_cast<double>(frame - inst.startFrame) / sampleRate_);
}

void Player::Rebase(std::int64_t delta) {
  anchorFrame_ += delta;
  if (current_ && !current_->waiting) {
    current_->startFrame += delta;
  }
  if (finishing_) {
    finishing_->startFrame += delta;
  }
}

std::uint16_t Player::TakeSilence() noexcept {
  const std::uint16_t s = silence_;
  silence_ = 0;
  return s;
}

std::shared_ptr<NotifyChannel> Player::SwapChannel(std::shared_ptr<NotifyChannel> channel) {
  channel_.swap(channel);
  return channel;
}

void Player::Queue(std::int32_t option, std::int32_t musicTime) {
  if (!notificationsOn_) {
    return;
  }
  const std::uint64_t word = PackRecord(option, musicTime);
  if (option == kSegmentEnded) {
    end_.store(word, std::memory_order_release);
  } else {
    const std::uint64_t tail = queueTail_.load(std::memory_order_relaxed);
    std::uint64_t head = queueHead_.load(std::memory_order_acquire);
    if (tail - head == kQueueSize) {
      // Nobody reads (no event loop): the oldest gives way, unless the reader
      // has just taken it.
      queueHead_.compare_exchange_strong(head, head + 1, std::memory_order_acq_rel);
    }
    queue_[tail % kQueueSize].store(word, std::memory_order_relaxed);
    queueTail_.store(tail + 1, std::memory_order_release);
  }
  if (channel_) {
    channel_->Signal();
  }
}

bool Player::TakeNotification(DMUS_NOTIFICATION_PMSG& record) {
  for (;;) {
    std::uint64_t head = queueHead_.load(std::memory_order_acquire);
    if (queueTail_.load(std::memory_order_acquire) != head) {
      const std::uint64_t word = queue_[head % kQueueSize].load(std::memory_order_relaxed);
      // A writer that gave this one's slot way has moved the head: read again.
      if (queueHead_.compare_exchange_strong(head, head + 1, std::memory_order_acq_rel)) {
        record = UnpackRecord(word);
        return true;
      }
      continue;
    }
    std::uint64_t end = end_.load(std::memory_order_acquire);
    if (end == 0) {
      return false;
    }
    // What its song queued before the end is read first.
    if (queueTail_.load(std::memory_order_acquire) != head) {
      continue;
    }
    if (end_.compare_exchange_strong(end, 0, std::memory_order_acq_rel)) {
      record = UnpackRecord(end);
      return true;
    }
  }
}

}  // namespace tw
